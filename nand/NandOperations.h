#pragma once

#include "nand/NandJob.h"

// The six NAND operations. Each opens the box, runs one NDFL sequence and ends through its
// ending, which reports, closes the box and hands the controls back.
void nandRefresh(NandJob &job);
void nandReadBadBlocks(NandJob &job);
void nandDownload(NandJob &job);
void nandEraseRange(NandJob &job);
void nandEraseAll(NandJob &job);
void nandReadBlocks(NandJob &job);

// Integer percentage of done / total, truncated, without overflow.
inline int nandPercent(int64_t done, int64_t total)
{
    return total > 0 ? int(done * 100 / total) : 0;
}
