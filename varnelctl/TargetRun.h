#pragma once

#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"
#include "varnelctl/CommandSession.h"
#include "varnelctl/DevicePreparation.h"
#include "varnelctl/FileTargets.h"

#include "jobs/OpenedJob.h"
#include "programming/DownloadJob.h"
#include "programming/RunContext.h"
#include "programming/RunOptions.h"

#include <vector>

// The work done on the sockets of a target chip device: the files, the steps and who asked.
struct TargetWork {
    QString operation; // as the record names it
    RunOptions options;
    bool checkSum = false; // each socket's checksum compared with the files' after verifying
    std::vector<FileTarget> targets;
    const OpenedJob *job = nullptr; // none for a free run
    void (*work)(RunContext &, DownloadJob &, const CurrentDevice &);
};

// Runs `work` over the device the box was prepared for and tells every socket's end. The JSON
// result is the run's record, as kept, with the command's own keys beside it.
CommandResult runOnDevice(CommandSession &session, const CommandLine &line, const PreparedBox &prepared,
                          const TargetWork &work);
