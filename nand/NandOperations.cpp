/*
 * Sends a NandOperation to the function that runs it on the calling worker thread. Every case
 * returns at once, and a value outside the listed six runs nothing.
 */
#include "nand/NandOperations.h"

void runNandOperation(NandOperation operation, NandJob &job)
{
    switch (operation) {
    case NandOperation::Refresh: nandRefresh(job); return;
    case NandOperation::ReadBadBlocks: nandReadBadBlocks(job); return;
    case NandOperation::Download: nandDownload(job); return;
    case NandOperation::EraseRange: nandEraseRange(job); return;
    case NandOperation::EraseAll: nandEraseAll(job); return;
    case NandOperation::ReadBlocks: nandReadBlocks(job); return;
    }
}
