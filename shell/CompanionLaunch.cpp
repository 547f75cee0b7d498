#include "shell/CompanionLaunch.h"

#include "platform/EmbeddedProgram.h"
#include "platform/ProgramBlocks.h"

#include <QDir>
#include <QProcess>

namespace {
QString companionPath(const CompanionLaunch &launch)
{
    return QDir(launch.workingFolder).absoluteFilePath(QString::fromLatin1(kCompanionFileName));
}
} // namespace

bool writeOutCompanion(const CompanionLaunch &launch)
{
    return writeOutEmbeddedProgram(launch.programFile, ProgramBlocks::kDevUpdate, "IDR_DEV_UPDATE",
                                   companionPath(launch), launch.prompter);
}

bool launchCompanion(const CompanionLaunch &launch)
{
    if (!writeOutCompanion(launch)) {
        launch.prompter.message(QStringLiteral("DevUpdateExeLoad Fail!"), launch.caption);
        return false;
    }
    // Ending the main program when nothing started would leave the operator with no program.
    const QString program = companionPath(launch);
    if (!launch.startProgram(program, launch.workingFolder)) {
        launch.prompter.message(QStringLiteral("%1 can not be started!").arg(program), launch.caption);
        return false;
    }
    return true;
}

bool startDetachedProgram(const QString &program, const QString &folder)
{
    return QProcess::startDetached(program, {}, folder);
}
