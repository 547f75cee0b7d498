#pragma once

#include "programming/ChipCommands.h"
#include "catalogue/CurrentDevice.h"
#include "programming/DownloadEngine.h"
#include "programming/RunContext.h"

// Erases every sector of the flash in all sockets, judging each: the sector count is logged,
// the good sockets show "Flash Erasing~", the total bar moves at its 25 % thresholds and the
// step line names each sector. `startTime` is taken when the erasing starts.
ExchangeResult eraseEverySector(RunContext &run, ChipCommands &chip, const FlashGeometry &geometry, qint64 &startTime);

// Erases every sector of every socket's internal flash and always ends through endRun. The
// caller has cleared CheckProgram, so the run is not counted.
void eraseAllWorker(RunContext &run, const CurrentDevice &device);
