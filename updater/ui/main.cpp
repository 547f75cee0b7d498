#include "updater/ui/FreshetSession.h"
#include "updater/ui/FreshetWindow.h"
#include "platform/SettingsStore.h"
#include "updater/UpdateInstaller.h"
#include "update/UpdateLocation.h"

#include <QApplication>
#include <QProcess>

// Freshet is written next to Varnel and started with no arguments: its own folder is the
// program folder it updates, and Varnel's settings give the update location.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    FreshetWindow window;
    UpdateInstaller installer(programFolder, UpdateInstaller::Limits{});
    window.show();
    runFreshet(installer, window, programFolder, UpdateLocation::read(SettingsStore(QStringLiteral("Varnel"))),
               [](const QString &program, const QString &folder) {
        return QProcess::startDetached(program, {}, folder);
    });
    return app.exec();
}
