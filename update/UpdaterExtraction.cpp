#include "UpdateCheck.h"

#include "ProgramBlocks.h"
#include "Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kErrorCaption = QStringLiteral("Error!");

bool canRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
} // namespace

bool extractUpdater(const UpdateContext &context)
{
    if (!canRead(context.programFile)) {
        context.prompter.message(
            QStringLiteral("LoadLibrary Error!(%1)").arg(QFileInfo(context.programFile).fileName()), kErrorCaption);
        return false;
    }
    const QString target = QDir(context.workingFolder).filePath(QString::fromLatin1(kUpdaterFileName));
    if (canRead(target))
        return true;

    const ProgramBlocks::ReadResult block = ProgramBlocks::read(context.programFile, ProgramBlocks::kAutoUpdate);
    if (block.error == ProgramBlocks::Error::CannotOpen) {
        context.prompter.message(
            QStringLiteral("LoadLibrary Error!(%1)").arg(QFileInfo(context.programFile).fileName()), kErrorCaption);
        return false;
    }
    if (block.error != ProgramBlocks::Error::None) {
        context.prompter.message(QStringLiteral("FindResource Error!(IDR_AUTO_UPDATE)"), kErrorCaption);
        return false;
    }

    // Written beside its final name and renamed over it, so a failed write leaves no half program.
    QSaveFile file(target);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(block.data) == block.data.size()
                         && file.commit();
    if (!written
        || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        context.prompter.message(QStringLiteral("WriteFile Error!(IDR_AUTO_UPDATE)"), kErrorCaption);
        return false;
    }
    return true;
}
