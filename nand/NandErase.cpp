/*
 * Erases a block range or the whole NAND inside one NDFL program start and end, then ends as a
 * write operation. eraseBlocks serves both: it walks the blocks, passes bad ones, and fills a list
 * that showEraseDone names in the status and the message. Erase All first reads the NAND
 * information when it is not known yet, since it needs totalBlocks. After erasing, it reads the
 * bad block count and FAT start block again so state and window hold the box's current values. A
 * failure in one of those read steps ends as an information operation.
 */
#include "nand/BadBlockText.h"
#include "nand/NandEndings.h"
#include "nand/NandOperations.h"
#include "nand/NandSteps.h"

#include <vector>

namespace {
// Runs of bad blocks a message names before it only counts the rest (all are in the log).
constexpr int kMessageRuns = 20;

// Erases first to last. A bad block is not erased by the box: it is logged, added to
// `skipped` and passed, as most NANDs have some.
ExchangeResult eraseBlocks(NandJob &job, NandCommands &nand, int64_t first, int64_t last, std::vector<int32_t> &skipped)
{
    for (int64_t block = first; block <= last; ++block) {
        // block runs in int64_t so last - first + 1 cannot overflow. Each number still fits
        // int32_t because both callers keep last below totalBlocks.
        const ExchangeResult r = nand.eraseBlock(int32_t(block));
        if (r == ExchangeResult::BadBlock) {
            logBadBlock(job.exchange.log(), int32_t(block));
            skipped.push_back(int32_t(block));
        } else if (r != ExchangeResult::Ok) {
            return r;
        }
        // Progress counts skipped blocks as done: erasing 10 to 19, block 14 gives nandPercent(5,
        // 10) = 50.
        job.view.setProgress(nandPercent(block - first + 1, last - first + 1));
        job.view.setStatus(r == ExchangeResult::Ok ? QStringLiteral("No.<%1> Block Erased").arg(block)
                                                   : QStringLiteral("No.<%1> Bad Block Skipped").arg(block));
    }
    // The full list goes to the log once; the message caps it at kMessageRuns runs.
    if (!skipped.empty())
        logSkippedBadBlocks(job.exchange.log(), skipped);
    return ExchangeResult::Ok;
}

// The closing status and message of a finished erase, naming the bad blocks it passed.
void showEraseDone(NandJob &job, const QString &status, const QString &message, const std::vector<int32_t> &skipped)
{
    if (skipped.empty()) {
        job.view.setStatus(status);
        job.view.message(message);
        return;
    }
    const size_t count = skipped.size();
    // With three skipped blocks the status reads "NAND Flash Block Erase Complete! (3 bad blocks
    // skipped)"; a single block drops the s.
    job.view.setStatus(status + QStringLiteral(" (%1 bad block%2 skipped)").arg(count).arg(count == 1 ? "" : "s"));
    job.view.message(message + QStringLiteral("\r\n\r\nBad blocks skipped: ") + blockListText(skipped, kMessageRuns));
}

ExchangeResult eraseRangeSequence(NandJob &job, NandCommands &nand, int first, int last)
{
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    std::vector<int32_t> skipped;
    if ((r = eraseBlocks(job, nand, first, last, skipped)) != ExchangeResult::Ok)
        return r;
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    // The message is shown before Finished is returned, so the operator sees the skipped blocks
    // before the ending gives the controls back.
    showEraseDone(job, QStringLiteral("NAND Flash Block Erase Complete!"), QStringLiteral("Erase Complete!"), skipped);
    return ExchangeResult::Finished;
}

// Erase All reports a failed information step as an information operation would.
struct EraseAllOutcome {
    ExchangeResult code;
    bool infoStepFailed = false;
};

// A failed start, erase or end returns a plain code. A failed information, count or FAT read sets
// infoStepFailed, so the caller ends it as an information operation.
EraseAllOutcome eraseAllSequence(NandJob &job, NandCommands &nand)
{
    NandState &state = job.state;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return {r};
    // totalBlocks comes from the information read. Without an earlier Refresh, this read fills it
    // in before the erase loop needs it.
    if (!state.infoKnown) {
        if ((r = readNandInfoInto(job, nand)) != ExchangeResult::Ok)
            return {r, true};
        state.infoKnown = true;
    }
    std::vector<int32_t> skipped;
    // With totalBlocks 0, last is -1 in int64_t and the loop erases no block.
    if ((r = eraseBlocks(job, nand, 0, int64_t(state.totalBlocks) - 1, skipped)) != ExchangeResult::Ok)
        return {r};
    // The count and FAT start block are read back after the erase, so hasBadBlocks and the window
    // follow what the box now reports.
    if ((r = readBadBlockCountInto(job, nand)) != ExchangeResult::Ok)
        return {r, true};
    if ((r = readFatStartBlockInto(job, nand)) != ExchangeResult::Ok)
        return {r, true};
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return {r};
    showEraseDone(job, QStringLiteral("NAND Flash Erase All Complete!"), QStringLiteral("Erase All Complete!"),
                  skipped);
    return {ExchangeResult::Finished};
}
} // namespace

void nandEraseRange(NandJob &job)
{
    const int first = job.inputs.eraseFirst;
    const int last = job.inputs.eraseLast;
    // Range checks run before the box is opened, so they end as refusals with nothing sent.
    if (last < first) {
        job.view.message(QStringLiteral("Erase End Block Number is smaller than Erase Start Block Number!"));
        endWriteOperation(job, kNandRefused);
        return;
    }
    // totalBlocks is 0 until information has been read, and last is never negative, so any range
    // is refused before a Refresh or Erase All.
    if (last >= job.state.totalBlocks) {
        job.view.message(QString::asprintf("Erase End Block Number is Over!\r\n( Maximum %lld )",
                                           static_cast<long long>(job.state.totalBlocks) - 1));
        endWriteOperation(job, kNandRefused);
        return;
    }
    if (!openNandBox(job)) {
        endWriteOperation(job, kNandRefused);
        return;
    }
    job.view.setPhase(WorkPhase::Erase);
    job.view.resetProgress();
    job.view.setStatus(QStringLiteral("NAND Flash Block Erase ~"));
    NandCommands nand(job.exchange, job.stop);
    endWriteOperation(job, eraseRangeSequence(job, nand, first, last));
}

void nandEraseAll(NandJob &job)
{
    if (!openNandBox(job)) {
        endWriteOperation(job, kNandRefused);
        return;
    }
    job.view.setPhase(WorkPhase::Erase);
    job.view.resetProgress();
    job.view.setStatus(QStringLiteral("NAND Flash Erase All ~"));
    NandCommands nand(job.exchange, job.stop);
    const EraseAllOutcome outcome = eraseAllSequence(job, nand);
    // The ending chosen decides how the controls come back: all of them after an erase error, only
    // Refresh after a failed information step.
    if (outcome.infoStepFailed)
        endInfoOperation(job, outcome.code);
    else
        endWriteOperation(job, outcome.code);
}
