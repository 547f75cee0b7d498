#include "shell/CompanionLaunch.h"

#include "platform/EmbeddedProgram.h"
#include "platform/InstallForm.h"
#include "platform/ProgramBlocks.h"

#include <QDir>
#include <QProcess>

namespace {
QString companionPath(const CompanionLaunch &launch)
{
    return QDir(launch.programFolder).absoluteFilePath(QString::fromLatin1(kCompanionFileName));
}
} // namespace

bool writeOutCompanion(const CompanionLaunch &launch)
{
    return writeOutEmbeddedProgram(launch.programFile, ProgramBlocks::kDevUpdate, "IDR_DEV_UPDATE",
                                   companionPath(launch), launch.prompter);
}

bool launchCompanion(const CompanionLaunch &launch)
{
    // Its catalogue belongs to the installation: a package's next version would undo an edit, and
    // a folder this user can't write would leave the operator with no program.
    if (installedForAllUsers(launch.programFolder)) {
        launch.prompter.message(
            QStringLiteral("%1 is installed for all users in %2: its device catalogue can't be edited there.\r\n"
                           "Edit it in a runnable folder of your own and install the program from there.")
                .arg(launch.caption, launch.programFolder),
            launch.caption);
        return false;
    }
    if (!writeOutCompanion(launch)) {
        launch.prompter.message(QStringLiteral("DevUpdateExeLoad Fail!"), launch.caption);
        return false;
    }
    // Ending the main program when nothing started would leave the operator with no program.
    const QString program = companionPath(launch);
    if (!launch.startProgram(program, launch.programFolder)) {
        launch.prompter.message(QStringLiteral("%1 can not be started!").arg(program), launch.caption);
        return false;
    }
    return true;
}

bool startDetachedProgram(const QString &program, const QString &folder)
{
    return QProcess::startDetached(program, {}, folder);
}
