#include "UpdateCheck.h"

#include "EmbeddedProgram.h"
#include "ProgramBlocks.h"
#include "Prompter.h"

#include <QDir>

bool extractUpdater(const UpdateContext &context)
{
    return writeOutEmbeddedProgram(context.programFile, ProgramBlocks::kAutoUpdate, "IDR_AUTO_UPDATE",
                                   QDir(context.programFolder).filePath(QString::fromLatin1(kUpdaterFileName)),
                                   context.prompter);
}
