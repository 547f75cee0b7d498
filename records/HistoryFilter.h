#pragma once

#include "records/RunHistory.h"

#include <optional>

// Which runs the history shows: all, or those of one outcome, and all, or those that used one
// socket (0 MASTER, 1 to 6 PACK-1 to PACK-6).
struct HistoryFilter {
    std::optional<RunOutcome> outcome;
    std::optional<int> socket;

    bool accepts(const HistoryRow &row) const
    {
        return (!outcome || outcomeOf(row) == *outcome) && (!socket || (row.socketsInUse >> *socket & 1));
    }
};
