#include "NandEndings.h"
#include "NandOperations.h"
#include "NandSteps.h"

namespace {
// Erases one block of a run; a bad block is named in the log.
ExchangeResult eraseOne(NandJob &job, NandCommands &nand, int32_t block)
{
    const ExchangeResult r = nand.eraseBlock(block);
    if (r == ExchangeResult::BadBlock)
        job.exchange.log().print("\t => Block Number <%d> is Bad Block!\r\n", block);
    return r;
}

ExchangeResult eraseRangeSequence(NandJob &job, NandCommands &nand, int first, int last)
{
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    for (int block = first; block <= last; ++block) {
        if ((r = eraseOne(job, nand, block)) != ExchangeResult::Ok)
            return r;
        job.view.setProgress(nandPercent(int64_t(block) - first + 1, int64_t(last) - first + 1));
        job.view.setStatus(QStringLiteral("No.<%1> Block Erased").arg(block));
    }
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    job.view.setStatus(QStringLiteral("NAND Flash Block Erase Complete!"));
    job.view.message(QStringLiteral("Erase Complete!"));
    return ExchangeResult::Finished;
}

// Erase All reports a failed information step as an information operation would.
struct EraseAllOutcome {
    ExchangeResult code;
    bool infoStepFailed = false;
};

EraseAllOutcome eraseAllSequence(NandJob &job, NandCommands &nand)
{
    NandState &state = job.state;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return {r};
    if (!state.infoKnown) {
        if ((r = readNandInfoInto(job, nand)) != ExchangeResult::Ok)
            return {r, true};
        state.infoKnown = true;
    }
    const int32_t total = state.totalBlocks;
    for (int32_t block = 0; block < total; ++block) {
        if ((r = eraseOne(job, nand, block)) != ExchangeResult::Ok)
            return {r};
        job.view.setProgress(nandPercent(int64_t(block) + 1, total));
        job.view.setStatus(QStringLiteral("No.<%1> Block Erased").arg(block));
    }
    if ((r = readBadBlockCountInto(job, nand)) != ExchangeResult::Ok)
        return {r, true};
    if ((r = readFatStartBlockInto(job, nand)) != ExchangeResult::Ok)
        return {r, true};
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return {r};
    job.view.setStatus(QStringLiteral("NAND Flash Erase All Complete!"));
    job.view.message(QStringLiteral("Erase All Complete!"));
    return {ExchangeResult::Finished};
}
} // namespace

void nandEraseRange(NandJob &job)
{
    const int first = job.inputs.eraseFirst;
    const int last = job.inputs.eraseLast;
    if (last < first) {
        job.view.message(QStringLiteral("Erase End Block Number is smaller than Erase Start Block Number!"));
        endWriteOperation(job, kNandRefused);
        return;
    }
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
    job.view.resetProgress();
    job.view.setStatus(QStringLiteral("NAND Flash Erase All ~"));
    NandCommands nand(job.exchange, job.stop);
    const EraseAllOutcome outcome = eraseAllSequence(job, nand);
    if (outcome.infoStepFailed)
        endInfoOperation(job, outcome.code);
    else
        endWriteOperation(job, outcome.code);
}
