#include "nand/NandEndings.h"

namespace {
// The code report every ending starts with; a communication error also ends the sequence.
void reportCode(NandJob &job, ExchangeResult code)
{
    job.view.ended(code);
    logExitCode(job.exchange.log(), code, [&job] { NandCommands(job.exchange, job.stop).ndflProgramEnd(); });
}
} // namespace

bool openNandBox(NandJob &job, const QString &caption)
{
    if (job.exchange.open())
        return true;
    job.view.message(QStringLiteral("Morwell USB Driver can't be Open!"), caption);
    job.exchange.log().print("Morwell USB Driver can't be Open!\r\n");
    return false;
}

void endInfoOperation(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    job.view.restoreControls(code == ExchangeResult::Finished ? NandView::Restore::InfoSuccess
                                                              : NandView::Restore::InfoFailure);
    exitDownload(job.exchange);
}

void endWriteOperation(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    exitDownload(job.exchange);
    job.view.restoreControls(NandView::Restore::Full);
}

void endBlockRead(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    NandState &state = job.state;
    if (code == ExchangeResult::Finished)
        job.view.openBlockReadView(state.nandReadData, state.nandReadSize);
    exitDownload(job.exchange);
    job.view.restoreControls(NandView::Restore::Full);
    state.nandReadData.reset();
    state.nandReadSize = 0;
    state.blockBuffer.reset();
}

void endBadBlockRead(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    NandState &state = job.state;
    if (code == ExchangeResult::CommFailed)
        job.view.message(QStringLiteral("Rx Bad Block Count is Wrong!"));
    else if (code == ExchangeResult::Finished)
        job.view.openBadBlockList(state.badBlockCount, state.badBlocks);
    exitDownload(job.exchange);
    state.badBlocks = {};
    job.view.restoreControls(NandView::Restore::AfterBadBlockRead);
}
