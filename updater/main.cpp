#include "FreshetWindow.h"
#include "SettingsStore.h"
#include "UpdateInstaller.h"
#include "UpdateLocation.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

// Freshet is written next to Varnel and started with no arguments: its own folder is the
// program folder it updates, and Varnel's settings give the update location.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    FreshetWindow window;
    UpdateInstaller installer(programFolder, UpdateInstaller::Limits{});
    QObject::connect(&installer, &UpdateInstaller::progress, &window, &FreshetWindow::showProgress);
    QObject::connect(&installer, &UpdateInstaller::failed, &window, &FreshetWindow::showError);
    QObject::connect(&installer, &UpdateInstaller::installed, &window, [&] {
        const QString varnel = QDir(programFolder).filePath(QStringLiteral("Varnel"));
        if (QProcess::startDetached(varnel, {}, programFolder))
            QCoreApplication::quit();
        else
            window.showError(QStringLiteral("The update is installed, but %1 can't be started.").arg(varnel));
    });
    window.show();
    installer.start(UpdateLocation::read(SettingsStore(QStringLiteral("Varnel"))));
    return app.exec();
}
