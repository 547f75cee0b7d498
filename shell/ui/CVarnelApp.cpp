#include "shell/ui/CVarnelApp.h"

#include "shell/ui/CVarnelDlg.h"
#include "kit/DialogFileChooser.h"
#include "kit/EndOnSignal.h"
#include "kit/MessageBoxPrompter.h"
#include "platform/InstallForm.h"
#include "platform/ProgramPaths.h"
#include "platform/SingleInstance.h"
#include "shell/MainCaption.h"

#include <QFontDatabase>
#include <QStandardPaths>
#include <QTimer>

CVarnelApp::CVarnelApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setOrganizationName(QString::fromLatin1(SettingsStore::kOrganization));
}

int CVarnelApp::run()
{
    ProgramPaths paths = ProgramPaths::fromProgramPath(applicationFilePath());
    setApplicationName(paths.baseName);
    paths.logPath = logPathOf(paths, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // "Varnel JOB" opens the job once the main window is up.
    const QString job = QCoreApplication::arguments().value(1);

    // Before the first message box: a signal during start-up ends it as the close box would.
    EndOnSignal ending;
    MessageBoxPrompter prompter;
    SingleInstance instance(paths.baseName);
    switch (instance.claim()) {
    case SingleInstance::Claim::First: break;
    case SingleInstance::Claim::Taken:
        instance.notifyFirst();
        // The running Varnel may be mid-run: a job given here is told, never opened behind its back.
        if (!job.isEmpty()) {
            prompter.message(QStringLiteral("%1 is already running: the job %2 was not opened.\r\n"
                                            "Open it there with Job > Open Job..., or close %1 first.")
                                 .arg(paths.baseName, job),
                             paths.baseName);
            return 1;
        }
        return 0;
    case SingleInstance::Claim::Failed: prompter.message(instance.failureText(), paths.baseName); return 1;
    }

    DialogFileChooser files;
    CVarnelDlg dialog({paths, prompter, files, qEnvironmentVariable("VARNEL_DRIVER"), RecordBook::defaultFolder()});
    prompter.setParent(&dialog);
    files = DialogFileChooser(&dialog);
    // A later instance looks for a window whose caption is its base name.
    QObject::connect(&instance, &SingleInstance::alertRequested, &dialog, [&dialog](const QString &caption) {
        if (dialog.windowTitle() == caption || dialog.windowTitle() == mainCaption(caption, true))
            QApplication::alert(&dialog);
    });
    ending.setMainWindow(dialog);
    if (!dialog.initialise())
        return 1;
    if (!job.isEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, &job] { dialog.openJobFile(job); });
    dialog.exec();
    return 0;
}
