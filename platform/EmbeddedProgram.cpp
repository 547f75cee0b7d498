/*
 * Writes a program, carried as a data block inside a program file, out as an executable file, and
 * tells the operator through the Prompter why when it can't. The program file must be readable
 * before anything else. A target that already opens for reading is taken as written out. Otherwise
 * ProgramBlocks reads the block, and durable::replaceWhole saves it whole with execute permissions
 * for owner, group and others.
 */
#include "platform/EmbeddedProgram.h"

#include "platform/DurableFile.h"

#include "platform/ProgramBlocks.h"

#include <QFile>
#include <QFileInfo>

namespace {
bool canRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
} // namespace

bool writeOutEmbeddedProgram(const QString &programFile, uint32_t blockId, const char *blockName, const QString &target,
                             Prompter &prompter)
{
    const QString caption = QStringLiteral("Error!");
    const QString loadLibraryError = QStringLiteral("LoadLibrary Error!(%1)").arg(QFileInfo(programFile).fileName());
    // The program file is checked before the target, so an unreadable program file is reported
    // even when the target already exists.
    if (!canRead(programFile)) {
        prompter.message(loadLibraryError, caption);
        return false;
    }
    if (canRead(target))
        return true;

    const ProgramBlocks::ReadResult block = ProgramBlocks::read(programFile, blockId);
    // A program file that opened for the check but not for reading the block gets the same message
    // as one that can't be read at all.
    if (block.error == ProgramBlocks::Error::CannotOpen) {
        prompter.message(loadLibraryError, caption);
        return false;
    }
    if (block.error != ProgramBlocks::Error::None) {
        prompter.message(QStringLiteral("FindResource Error!(%1)").arg(QLatin1String(blockName)), caption);
        return false;
    }

    // Whole or not at all, so a failed write never leaves half a program to be started; executable
    // before it takes its name, so the program never stands there without its bits.
    const auto written = durable::replaceWhole(target, block.data,
                                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (written != durable::WriteResult::Written) {
        prompter.message(QStringLiteral("WriteFile Error!(%1)").arg(QLatin1String(blockName)), caption);
        return false;
    }
    return true;
}
