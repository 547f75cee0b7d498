/*
 * Writes the embedded updater block out of the running program file to the updater's name in the
 * program folder.
 */
#include "update/UpdateCheck.h"

#include "platform/EmbeddedProgram.h"
#include "platform/ProgramBlocks.h"
#include "platform/Prompter.h"

#include <QDir>

bool extractUpdater(const UpdateContext &context)
{
    return writeOutEmbeddedProgram(context.programFile, ProgramBlocks::kAutoUpdate, "IDR_AUTO_UPDATE",
                                   QDir(context.programFolder).filePath(QString::fromLatin1(kUpdaterFileName)),
                                   context.prompter);
}
