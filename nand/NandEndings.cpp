/*
 * Ends NAND operations and confirms the box before one starts. Each public ending first passes the
 * result code to reportCode. reportCode tells the view, logs the code and completes the job's
 * RunRecord through endRecord. The ending then leaves download mode with exitDownload and restores
 * the window's controls in the order its kind needs. openNandBox sets job.boxTouched, which
 * endRecord reads to tell a refusal from a failure. ViewPrompter lets confirmBox reach the
 * operator through the NandView and not a separate prompter.
 */
#include "nand/NandEndings.h"

#include "nand/NandRecord.h"

namespace {
// The box's confirmation tells the operator through the view, as the operation does.
class ViewPrompter : public Prompter {
public:
    explicit ViewPrompter(NandView &view) : view_(view) {}
    // Every prompt is shown as a plain message and answered Ok, whatever buttons were asked for,
    // so confirmBox never gets a refusal from the operator here.
    Answer show(const QString &text, const QString &caption, Buttons, Icon) override
    {
        view_.message(text, caption);
        return Answer::Ok;
    }

private:
    NandView &view_;
};

// A requested stop outranks any code, so a run stopped mid-erase is Stopped even when its code is
// CommFailed. Otherwise only Finished counts as a good end, and any other code is Failed once the
// box was touched and Refused before that.
void endRecord(NandJob &job, ExchangeResult code)
{
    RunRecord &record = job.record;
    record.end = QDateTime::currentDateTime();
    if (job.stop.stop_requested())
        record.ending = RunRecord::Ending::Stopped;
    else if (code == ExchangeResult::Finished)
        record.ending = RunRecord::Ending::Finished;
    else
        record.ending = job.boxTouched ? RunRecord::Ending::Failed : RunRecord::Ending::Refused;
    // Only a finished block read has a size here. endBlockRead clears nandReadSize only after
    // reportCode, so this must run first.
    if (job.state.nandReadSize > 0 && code == ExchangeResult::Finished)
        record.bytes = job.state.nandReadSize;
    // A job in a NandRecordSequence has keepsRecord false, so its record waits for the sequence to
    // keep it.
    if (job.keepsRecord)
        keepNandRecord(job);
}

// The code report every ending starts with; a communication error also ends the sequence.
void reportCode(NandJob &job, ExchangeResult code)
{
    job.view.ended(code);
    logExitCode(job.exchange.log(), code, [&job] { NandCommands(job.exchange, job.stop).ndflProgramEnd(); });
    endRecord(job, code);
}
} // namespace

bool openNandBox(NandJob &job, const QString &caption)
{
    // Set before the open, so a driver that fails to open ends as Failed rather than Refused.
    job.boxTouched = true;
    if (!job.exchange.open()) {
        job.view.message(QStringLiteral("Morwell USB Driver can't be Open!"), caption);
        job.exchange.log().print("Morwell USB Driver can't be Open!\r\n");
        return false;
    }
    if (!job.box) {
        // With no firmware record nothing went to the box, so the ending records a refusal.
        job.boxTouched = false;
        job.view.message(QStringLiteral("The box's firmware is not known!\r\n\r\nCheck the box with RUN first."));
        return false;
    }
    ViewPrompter prompter(job.view);
    const BoxCheck check = confirmBox(job.exchange, prompter, QString(), *job.box);
    // A box that runs other firmware than was checked refuses the operation: nothing was done.
    job.boxTouched = check != BoxCheck::Other;
    // Only Same lets the operation go on. A result that is neither Same nor Other leaves
    // boxTouched true, so its ending is recorded as Failed.
    return check == BoxCheck::Same;
}

void endInfoOperation(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    // Unlike the other endings, this one restores the controls before exitDownload. After a
    // failure, only Refresh comes back.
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
    // The read view is modal and returns when closed, so the buffers below are released only after
    // the operator has left it.
    if (code == ExchangeResult::Finished)
        job.view.openBlockReadView(state.nandReadData, state.nandReadSize);
    exitDownload(job.exchange);
    job.view.restoreControls(NandView::Restore::Full);
    // Dropping the buffers keeps a block read's memory only for its own run.
    state.nandReadData.reset();
    state.nandReadSize = 0;
    state.blockBuffer.reset();
}

void endBadBlockRead(NandJob &job, ExchangeResult code)
{
    reportCode(job, code);
    NandState &state = job.state;
    // CommFailed, which badBlockSequence returns for a chunk of the wrong length, gets its own
    // message. The list is shown only after a finished read.
    if (code == ExchangeResult::CommFailed)
        job.view.message(QStringLiteral("Rx Bad Block Count is Wrong!"));
    else if (code == ExchangeResult::Finished)
        job.view.openBadBlockList(state.badBlockCount, state.badBlocks);
    exitDownload(job.exchange);
    // Emptying the vector ends its life with this operation.
    state.badBlocks = {};
    job.view.restoreControls(NandView::Restore::AfterBadBlockRead);
}
