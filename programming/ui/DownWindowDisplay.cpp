#include "programming/ui/DownWindowDisplay.h"

#include "programming/ui/CDownWindow.h"
#include "platform/GuiBridge.h"

namespace {
enum ValueKey { TotalProgress = -1 }; // file rows use their row number as key
}

DownWindowDisplay::DownWindowDisplay(GuiBridge &bridge, CDownWindow &window) : bridge_(bridge), window_(&window) {}

void DownWindowDisplay::reset()
{
    std::lock_guard lock(stepMutex_);
    stepWaiting_ = false;
    stepPosted_ = false;
    lastStepPost_ = {};
}

void DownWindowDisplay::setSocketText(int socket, const QString &text)
{
    flushStep();
    bridge_.post([w = window_, socket, text] {
        if (w)
            w->showSocketText(socket, text);
    });
}

void DownWindowDisplay::setSocketColour(int socket, Rgb colour)
{
    flushStep();
    bridge_.post([w = window_, socket, colour] {
        if (w)
            w->showSocketColour(socket, colour);
    });
}

void DownWindowDisplay::setStepLine(const StepLine &line)
{
    {
        std::lock_guard lock(stepMutex_);
        pendingStep_ = line;
        stepWaiting_ = true;
        if (stepPosted_ || std::chrono::steady_clock::now() - lastStepPost_ < kStepInterval)
            return;
    }
    postStep();
}

void DownWindowDisplay::flushStep()
{
    {
        std::lock_guard lock(stepMutex_);
        if (!stepWaiting_ || stepPosted_)
            return;
    }
    postStep();
}

void DownWindowDisplay::postStep()
{
    {
        std::lock_guard lock(stepMutex_);
        stepPosted_ = true;
        lastStepPost_ = std::chrono::steady_clock::now();
    }
    bridge_.post([this, w = window_] {
        StepLine line;
        {
            std::lock_guard lock(stepMutex_);
            line = pendingStep_;
            stepWaiting_ = false;
            stepPosted_ = false;
        }
        if (w)
            w->showStepLine(line.text());
    });
}

void DownWindowDisplay::setTotalProgress(int percent)
{
    flushStep();
    bridge_.postValue(TotalProgress, percent, [w = window_](qint64 value) {
        if (w)
            w->showTotalProgress(int(value));
    });
}

void DownWindowDisplay::setTotalTextVisible(bool visible)
{
    flushStep();
    bridge_.post([w = window_, visible] {
        if (w)
            w->showTotalText(visible);
    });
}

void DownWindowDisplay::setFileProgress(int row, int percent)
{
    flushStep();
    bridge_.postValue(row, percent, [w = window_, row](qint64 value) {
        if (w)
            w->showFileProgress(row, int(value));
    });
}

void DownWindowDisplay::setFileChecksum(int row, uint32_t checksum)
{
    flushStep();
    bridge_.post([w = window_, row, checksum] {
        if (w)
            w->showFileChecksum(row, checksum);
    });
}

void DownWindowDisplay::showCounters(const TallyCounts &counts)
{
    flushStep();
    bridge_.post([w = window_, counts] {
        if (w)
            w->showCounters(counts);
    });
}

void DownWindowDisplay::restoreButtons()
{
    flushStep();
    bridge_.post([w = window_] {
        if (w)
            w->restoreButtons();
    });
}
