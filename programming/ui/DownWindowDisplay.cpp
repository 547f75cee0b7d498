/*
 * Passes worker-side updates to the download window through the GUI bridge, so widgets are touched
 * only inside posted callbacks. Each callback checks window_ before use, which drops any update
 * that arrives after the window is gone. Progress values go through postValue under a key: file
 * rows use their row number and the total uses -1. Step lines are coalesced under a mutex, so at
 * most one is waiting at a time.
 */
#include "programming/ui/DownWindowDisplay.h"

#include "platform/GuiBridge.h"
#include "programming/ui/CDownWindow.h"

#include <utility>

namespace {
// The bridge's keys: a file row's progress goes under its row number.
enum BridgeKey { TotalProgress = -1, StepLineText = -2 };
} // namespace

DownWindowDisplay::DownWindowDisplay(GuiBridge &bridge, CDownWindow &window) : bridge_(bridge), window_(&window) {}

void DownWindowDisplay::setSocketText(int socket, const QString &text)
{
    bridge_.post([w = window_, socket, text] {
        if (w)
            w->showSocketText(socket, text);
    });
}

void DownWindowDisplay::setSocketColour(int socket, Rgb colour)
{
    bridge_.post([w = window_, socket, colour] {
        if (w)
            w->showSocketColour(socket, colour);
    });
}

void DownWindowDisplay::restart()
{
    // Clearing the flag lets the next setStepLine post again, even if an earlier post never ran.
    std::lock_guard lock(stepLineMutex_);
    stepLineOnItsWay_ = false;
}

void DownWindowDisplay::setStepLine(const StepLine &line)
{
    {
        std::lock_guard lock(stepLineMutex_);
        newestStepLine_ = line;
        // The newest line is always stored, but only the call that finds nothing pending posts an
        // update. A burst of lines therefore shows as one update with the last line.
        if (std::exchange(stepLineOnItsWay_, true))
            return;
    }
    // Holding only `this`, the update needs no allocation. The window owns the bridge and this
    // display, and updates not yet run go with the bridge, so none outlives them.
    bridge_.postLatest(StepLineText, kStepInterval, [this] { showNewestStepLine(); });
}

void DownWindowDisplay::showNewestStepLine()
{
    StepLine line;
    {
        std::lock_guard lock(stepLineMutex_);
        // The line is read and the flag cleared under the lock, so a line set after this point
        // posts anew.
        line = newestStepLine_;
        stepLineOnItsWay_ = false;
    }
    if (window_)
        window_->showStepLine(line.text());
}

void DownWindowDisplay::setTotalProgress(int percent)
{
    // Keyed by -1, apart from the file rows, whose keys are 0 or more.
    bridge_.postValue(TotalProgress, percent, [w = window_](qint64 value) {
        if (w)
            w->showTotalProgress(int(value));
    });
}

void DownWindowDisplay::setTotalTextVisible(bool visible)
{
    bridge_.post([w = window_, visible] {
        if (w)
            w->showTotalText(visible);
    });
}

void DownWindowDisplay::setFileProgress(int row, int percent)
{
    bridge_.postValue(row, percent, [w = window_, row](qint64 value) {
        if (w)
            w->showFileProgress(row, int(value));
    });
}

void DownWindowDisplay::setFileChecksum(int row, uint32_t checksum)
{
    bridge_.post([w = window_, row, checksum] {
        if (w)
            w->showFileChecksum(row, checksum);
    });
}

void DownWindowDisplay::showCounters(const TallyCounts &counts)
{
    bridge_.post([w = window_, counts] {
        if (w)
            w->showCounters(counts);
    });
}

void DownWindowDisplay::showSocketYields(const SocketYields &yields)
{
    bridge_.post([w = window_, yields] {
        if (w)
            w->showSocketYields(yields);
    });
}

void DownWindowDisplay::restoreButtons()
{
    bridge_.post([w = window_] {
        if (w)
            w->restoreButtons();
    });
}
