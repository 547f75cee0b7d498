/*
 * Connects an UpdateInstaller to a FreshetWindow and starts it. Progress goes straight to the
 * window. A failure starts the main program again and shows the reason, along with whether the
 * restart worked. A successful install starts the main program and quits, or shows an error if it
 * can't be started.
 */
#include "updater/ui/FreshetSession.h"

#include "updater/ui/FreshetWindow.h"
#include "updater/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDir>

void runFreshet(UpdateInstaller &installer, FreshetWindow &window, const QString &programFolder, const QUrl &location,
                const StartProgram &startProgram)
{
    const QString mainProgram = QDir(programFolder).filePath(QStringLiteral("Varnel"));
    QObject::connect(&installer, &UpdateInstaller::progress, &window, &FreshetWindow::showProgress);
    QObject::connect(&installer, &UpdateInstaller::failed, &window,
                     [&window, mainProgram, programFolder, startProgram](const QString &why) {
        const QString restart = startProgram(mainProgram, programFolder)
                                    ? QStringLiteral("Varnel has been started again.")
                                    : QStringLiteral("%1 can't be started; start it yourself.").arg(mainProgram);
        window.showError(QStringLiteral("The update failed: %1\n\n%2").arg(why, restart));
    });
    QObject::connect(&installer, &UpdateInstaller::installed, &window,
                     [&window, mainProgram, programFolder, startProgram] {
        if (startProgram(mainProgram, programFolder))
            QCoreApplication::quit();
        else
            window.showError(QStringLiteral("The update is installed, but %1 can't be started.").arg(mainProgram));
    });
    installer.start(location);
}
