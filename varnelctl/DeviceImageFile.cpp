/*
 * Lets the command line use the main window's image handling. readImage selects one image file as
 * if it were picked from its folder. compareWithImage runs RUN's identification on a worker with
 * every question answered in advance, and loadFirmware writes the image on a worker. Both worker
 * paths treat a false from runWorker as stopped by a signal.
 */
#include "varnelctl/DeviceImageFile.h"

#include "link/BoxIdentity.h"
#include "session/OperationRecord.h"
#include "shell/FirmwareLoading.h"
#include "shell/LoaderDisplay.h"

#include <QFileInfo>

namespace {
// Status lines that selectImage needs but the console doesn't show.
class NoStatusLines : public StatusLines {
public:
    void setFirstLine(const QString &) override {}
    void setSecondLine(const QString &) override {}
};

// The main window's loading displays: the bar goes to the progress printer.
class ConsoleLoaderDisplay : public LoaderDisplay {
public:
    explicit ConsoleLoaderDisplay(ProgressPrinter &progress) : progress_(progress) {}
    void setStatus(const QString &) override {}
    void setCounter(const char *, int, int) override {}
    // The first range set, while maximum_ is still 0, is the writing pass at 0–50%; any later one
    // is verifying at 50–100%. For example, with ranges 200 and then 200, position 100 of the
    // second shows 50 + 100*50/200 = 75.
    void setProgressRange(int maximum) override
    {
        // Writing and verifying each fill half of the bar.
        base_ = maximum_ > 0 ? 50 : 0;
        maximum_ = maximum;
        progress_.setPhase(base_ == 0 ? WorkPhase::Load : WorkPhase::Verify);
        setProgress(0);
    }
    void setProgress(int position) override
    {
        // Positions are ignored until a range is set; the qint64 product keeps position*50 from
        // overflowing int.
        if (maximum_ > 0)
            progress_.show(base_ + int(qint64(position) * 50 / maximum_));
    }

private:
    ProgressPrinter &progress_;
    int maximum_ = 0;
    int base_ = 0;
};
} // namespace

bool readImage(CommandSession &session, const QString &path, SelectionState &selection)
{
    const QFileInfo info(path);
    NoStatusLines status;
    const ImageContext context{info.absolutePath(), session.caption, session.prompter, session.log, status};
    // The selection holds only this one file, so index 0 below names it.
    selection.images = {info.fileName()};
    return selectImage(context, 0, session.catalogue, selection);
}

std::optional<ExitStatus> loadFirmware(CommandSession &session, const SelectionState &selection, const QString &path,
                                       const BoxIdentity &before)
{
    ConsoleLoaderDisplay display(session.progress);
    bool loaded = false;
    const bool finished = session.runWorker([&](std::stop_token stop) {
        loaded = loadFirmwareImage(session, session.prompter, display, selection.image, selection.device,
                                   QFileInfo(path).absoluteFilePath(), before, stop);
    });
    // A stop by signal takes precedence over the loading's own result.
    if (!finished)
        return ExitStatus::Interrupted;
    if (loaded)
        return std::nullopt;
    // A link failure told through the prompter means the box can't be reached; any other failure
    // is a plain failure.
    return session.prompter.linkFailed() ? ExitStatus::Unreachable : ExitStatus::Failed;
}

QJsonObject imageJson(const SelectionState &selection)
{
    return deviceJson(recordedDevice(selection.device));
}

Comparison compareWithImage(CommandSession &session, SelectionState &selection, BoxIdentity &box,
                            Prompter::Answer answer)
{
    session.prompter.setAnswer(answer);
    // The question count is taken before and after the identification, and a rise means a question
    // was asked.
    const int asked = session.prompter.questionsAsked();
    Comparison comparison;
    comparison.interrupted = !session.runWorker([&](std::stop_token) {
        comparison.outcome = identifyBox(session.exchange, session.prompter, session.caption, session.catalogue,
                                         selection.image, selection.device, box);
    });
    comparison.differs = session.prompter.questionsAsked() > asked;
    // The reported identity is kept only when the work wasn't interrupted and the link didn't
    // fail.
    if (!comparison.interrupted && !session.prompter.linkFailed())
        session.reported = box;
    return comparison;
}
