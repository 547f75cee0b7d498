/*
 * Refresh reads the NAND information, bad block count and FAT start block in one NDFL sequence.
 * Read Bad Blocks fetches the bad block numbers in chunks sized by the last count read. Both open
 * the box first and go through their endings, which report the code and restore the window. The
 * bad block read depends on badBlockCount and hasBadBlocks set by an earlier Refresh or Erase All.
 */
#include "nand/NandEndings.h"
#include "nand/NandOperations.h"
#include "nand/NandSteps.h"

#include <algorithm>

namespace {
// Numbers in a full bad block chunk: a count of 37 is read as two full chunks and one of 7.
constexpr int kBlocksPerChunk = 15;

ExchangeResult refreshSequence(NandJob &job, NandCommands &nand)
{
    NandState &state = job.state;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    if ((r = readNandInfoInto(job, nand)) != ExchangeResult::Ok)
        return r;
    if ((r = readBadBlockCountInto(job, nand)) != ExchangeResult::Ok)
        return r;
    if ((r = readFatStartBlockInto(job, nand)) != ExchangeResult::Ok)
        return r;
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    // infoKnown is set only after the whole sequence succeeds, so Erase All reads the information
    // again after a failed Refresh.
    state.infoKnown = true;
    return ExchangeResult::Finished;
}

// Appends one chunk's block numbers; false when it does not hold `expected` numbers.
bool takeChunk(NandJob &job, const NandChunk &chunk, int expected)
{
    // Each number is four bytes, so 15 numbers need a length of exactly 60. Any other length is
    // refused before a number is taken.
    if (chunk.length != 4 * expected)
        return false;
    for (int i = 0; i < expected; ++i)
        job.state.badBlocks.push_back(int32_t(chunk.u32At(i)));
    return true;
}

ExchangeResult badBlockSequence(NandJob &job, NandCommands &nand)
{
    NandState &state = job.state;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    // Grown as the numbers arrive, so a wild count costs no memory up front.
    state.badBlocks.clear();
    state.badBlocks.reserve(size_t(std::clamp(state.badBlockCount, 0, 16 * 1024)));
    // A negative count gives a negative quotient and remainder, so no chunk is read and the
    // sequence just starts and ends.
    const int full = state.badBlockCount / kBlocksPerChunk;
    const int rest = state.badBlockCount % kBlocksPerChunk;
    NandChunk chunk;
    for (int i = 0; i < full; ++i) {
        if ((r = nand.readBadBlockChunk(chunk)) != ExchangeResult::Ok)
            return r;
        if (!takeChunk(job, chunk, kBlocksPerChunk)) {
            job.exchange.log().print("Rx Bad Block Count is not 15");
            return ExchangeResult::CommFailed;
        }
    }
    if (rest > 0) {
        if ((r = nand.readBadBlockChunk(chunk)) != ExchangeResult::Ok)
            return r;
        if (!takeChunk(job, chunk, rest)) {
            job.exchange.log().print("Rx Bad Block Count is not %d", rest);
            return ExchangeResult::CommFailed;
        }
    }
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    return ExchangeResult::Finished;
}
} // namespace

void nandRefresh(NandJob &job)
{
    if (!openNandBox(job, QStringLiteral("USB Open Error!"))) {
        endInfoOperation(job, kNandRefused);
        return;
    }
    NandCommands nand(job.exchange, job.stop);
    endInfoOperation(job, refreshSequence(job, nand));
}

void nandReadBadBlocks(NandJob &job)
{
    // hasBadBlocks is false until a count above zero has been read, so this refusal is made
    // without the box.
    if (!job.state.hasBadBlocks) {
        job.view.message(QStringLiteral("There is no Bad Block!"), QStringLiteral("Error!"));
        endBadBlockRead(job, kNandRefused);
        return;
    }
    if (!openNandBox(job)) {
        endBadBlockRead(job, kNandRefused);
        return;
    }
    NandCommands nand(job.exchange, job.stop);
    endBadBlockRead(job, badBlockSequence(job, nand));
}
