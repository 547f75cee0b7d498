/*
 * Three read steps that store what the box reports into NandState and show it in the view. On any
 * result but Ok, each returns that result and leaves state and view untouched.
 */
#include "nand/NandSteps.h"

ExchangeResult readNandInfoInto(NandJob &job, NandCommands &nand)
{
    NandInfo info;
    const ExchangeResult r = nand.readNandInfo(info);
    if (r != ExchangeResult::Ok)
        return r;
    NandState &state = job.state;
    state.deviceName = QString::fromLatin1(info.deviceName);
    state.blockSize = int32_t(info.blockSize);
    state.totalBlocks = int32_t(info.totalBlocks);
    job.view.showInformation(state.deviceName, state.blockSize, state.totalBlocks);
    return r;
}

ExchangeResult readBadBlockCountInto(NandJob &job, NandCommands &nand)
{
    int32_t count = 0;
    const ExchangeResult r = nand.readBadBlockCount(count);
    if (r != ExchangeResult::Ok)
        return r;
    NandState &state = job.state;
    state.badBlockCount = count;
    // hasBadBlocks drives the Read Bad Block button and its refusal; a count of 0 or below clears
    // it.
    state.hasBadBlocks = count > 0;
    job.view.showBadBlockCount(count);
    return r;
}

ExchangeResult readFatStartBlockInto(NandJob &job, NandCommands &nand)
{
    int32_t block = 0;
    const ExchangeResult r = nand.readFatStartBlock(block);
    if (r != ExchangeResult::Ok)
        return r;
    job.state.fatStartBlock = block;
    job.view.showFatStartBlock(block);
    return r;
}
