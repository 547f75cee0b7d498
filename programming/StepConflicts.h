#pragma once

#include "programming/RunOptions.h"

#include <optional>

// Steps that contradict each other; every front end that takes steps from its input refuses them.
enum class StepConflict {
    CheckSumWithoutVerify,   // the checksum is compared once the chip is verified
    BlankWithoutSectorErase, // the box blank-checks each sector right after erasing it, and no other way
};

// The first contradiction among `options` and the checksum comparison asked for, if any.
std::optional<StepConflict> stepConflict(const RunOptions &options, bool checkSum);
