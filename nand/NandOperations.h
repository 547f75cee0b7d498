#pragma once

#include "nand/NandJob.h"

// The six NAND operations, as the window and varnelctl name the one they start. Refresh reads
// the NAND's information.
enum class NandOperation { Refresh, ReadBadBlocks, Download, EraseRange, EraseAll, ReadBlocks };

// Runs `operation` on the job's worker.
void runNandOperation(NandOperation operation, NandJob &job);

// Each opens the box, runs one NDFL sequence and ends through its ending, which reports, closes
// the box and hands the controls back.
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
