/*
 * Runs the program as a single instance: a second start alerts the first one's window and exits,
 * while the first builds the main dialog with its prompter and file chooser and runs it modally.
 */
#include "CVarnelApp.h"

#include "CVarnelDlg.h"
#include "DialogFileChooser.h"
#include "MessageBoxPrompter.h"
#include "ProgramPaths.h"
#include "SingleInstance.h"

#include <QFontDatabase>

CVarnelApp::CVarnelApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setOrganizationName(QString::fromLatin1(SettingsStore::kOrganization));
}

int CVarnelApp::run()
{
    const ProgramPaths paths = ProgramPaths::fromProgramPath(applicationFilePath());
    setApplicationName(paths.baseName);

    SingleInstance instance(paths.baseName);
    if (!instance.claim()) {
        instance.notifyFirst();
        return 0;
    }

    MessageBoxPrompter prompter;
    DialogFileChooser files;
    CVarnelDlg dialog({paths, prompter, files, qEnvironmentVariable("VARNEL_DRIVER")});
    // The prompter and file chooser are made before the dialog so it can take them, and only then
    // are they given the dialog as their parent.
    prompter.setParent(&dialog);
    files = DialogFileChooser(&dialog);
    // A later instance looks for a window whose caption is its base name.
    QObject::connect(&instance, &SingleInstance::alertRequested, &dialog, [&dialog](const QString &caption) {
        if (dialog.windowTitle() == caption)
            QApplication::alert(&dialog);
    });
    if (!dialog.initialise())
        return 1;
    dialog.exec();
    return 0;
}
