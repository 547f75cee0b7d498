#pragma once

#include "link/MessageLog.h"

#include <QString>

#include <cstdint>
#include <vector>

// Ascending block numbers named compactly, neighbours as runs: "5, 7-9, 1021". With `maxRuns`
// above 0 at most that many runs are named and the blocks left out are counted.
QString blockListText(const std::vector<int32_t> &blocks, int maxRuns = 0);

// Logs that the box answered `block` as bad.
void logBadBlock(MessageLog &log, int32_t block);

// Logs "\tBad blocks skipped: <all of them>\r\n", however long the list.
void logSkippedBadBlocks(MessageLog &log, const std::vector<int32_t> &blocks);
