#pragma once

#include "programming/ChipCommands.h"
#include "catalogue/CurrentDevice.h"
#include "programming/PhaseWeights.h"
#include "programming/ThresholdProgress.h"
#include "programming/RunContext.h"

#include <QString>

#include <optional>

// Flash geometry of the device in bytes.
struct FlashGeometry {
    uint32_t sectorBytes = 0;
    uint32_t flashBytes = 0;
    uint32_t sectorCount = 0;

    static FlashGeometry of(const CurrentDevice &device);
};

// Why a device can't be run at all (a sector size of 0, or a flash smaller than one sector,
// gives no sectors); nothing when it can.
std::optional<QString> deviceRefusal(const CurrentDevice &device);

// The download run: checks, erases, programs and verifies the job's files in every socket and
// always ends through endRun. It fills in the job's checksums at its start.
void downloadWorker(RunContext &run, DownloadJob &job, const CurrentDevice &device);
