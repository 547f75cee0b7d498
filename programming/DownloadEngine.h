#pragma once

#include "programming/ChipCommands.h"
#include "programming/DownloadJob.h"
#include "catalogue/CurrentDevice.h"
#include "programming/FlashGeometry.h"
#include "programming/PhaseWeights.h"
#include "programming/ThresholdProgress.h"
#include "programming/RunContext.h"

// The download run: reads and checks the job's files before anything goes to the box, then
// erases, programs and verifies them in every socket, and always ends through endRun. It shows
// each file's checksum and, for a HEX or S-record file, puts its start sector into the job.
void downloadWorker(RunContext &run, DownloadJob &job, const CurrentDevice &device);
