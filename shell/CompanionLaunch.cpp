#include "CompanionLaunch.h"

#include "ProgramBlocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {
const QString kErrorCaption = QStringLiteral("Error!");

bool canRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString companionPath(const CompanionLaunch &launch)
{
    return QDir(launch.workingFolder).absoluteFilePath(QString::fromLatin1(kCompanionFileName));
}
} // namespace

bool writeOutCompanion(const CompanionLaunch &launch)
{
    const QString programName = QFileInfo(launch.programFile).fileName();
    if (!canRead(launch.programFile)) {
        launch.prompter.message(QStringLiteral("LoadLibrary Error!(%1)").arg(programName), kErrorCaption);
        return false;
    }
    const QString target = companionPath(launch);
    if (canRead(target))
        return true;

    const ProgramBlocks::ReadResult block = ProgramBlocks::read(launch.programFile, ProgramBlocks::kDevUpdate);
    if (block.error == ProgramBlocks::Error::CannotOpen) {
        launch.prompter.message(QStringLiteral("LoadLibrary Error!(%1)").arg(programName), kErrorCaption);
        return false;
    }
    if (block.error != ProgramBlocks::Error::None) {
        launch.prompter.message(QStringLiteral("FindResource Error!(IDR_DEV_UPDATE)"), kErrorCaption);
        return false;
    }

    // Written beside its final name and renamed over it, so a failed write never leaves half a
    // program to be started.
    QSaveFile file(target);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(block.data) == block.data.size()
                         && file.commit();
    if (!written
        || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        launch.prompter.message(QStringLiteral("WriteFile Error!(IDR_DEV_UPDATE)"), kErrorCaption);
        return false;
    }
    return true;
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
