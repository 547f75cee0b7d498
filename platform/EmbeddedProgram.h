#pragma once

#include "platform/Prompter.h"

#include <QString>

#include <cstdint>

// Writes the program carried in block `blockId` (named `blockName` in messages, e.g.
// "IDR_DEV_UPDATE") of `programFile` out as the executable `target`. A `target` that can
// already be read is kept unchanged. Failures are shown with the caption "Error!".
bool writeOutEmbeddedProgram(const QString &programFile, uint32_t blockId, const char *blockName, const QString &target,
                             Prompter &prompter);
