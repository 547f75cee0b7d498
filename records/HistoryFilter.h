#pragma once

#include "records/RunHistory.h"

#include <optional>

// Which runs the history shows: all, or those that ended one way, and all, or those that used one
// socket (0 MASTER, 1 to 6 PACK-1 to PACK-6).
struct HistoryFilter {
    std::optional<RunRecord::Ending> ending;
    std::optional<int> socket;

    bool accepts(const HistoryRow &row) const
    {
        return (!ending || row.ending == *ending) && (!socket || (row.socketsInUse >> *socket & 1));
    }
};
