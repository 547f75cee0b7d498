/*
 * Carries a run's display updates from the worker thread to the download window by posting
 * closures through the GUI bridge. Each closure holds a QPointer to the window and does nothing if
 * the window has gone by the time it runs. Step lines are coalesced under stepMutex_: at most one
 * post is pending, and it draws whatever text is newest when it runs. Progress goes through
 * postValue, keyed by file row or by TotalProgress.
 */
#include "DownWindowDisplay.h"

#include "CDownWindow.h"
#include "GuiBridge.h"

namespace {
// -1 keeps the total bar's key apart from file rows, which start at 0.
enum ValueKey { TotalProgress = -1 }; // file rows use their row number as key
}

DownWindowDisplay::DownWindowDisplay(GuiBridge &bridge, CDownWindow &window) : bridge_(bridge), window_(&window) {}

void DownWindowDisplay::reset()
{
    std::lock_guard lock(stepMutex_);
    // Clears the pending flag so the first step line of the next run always posts.
    stepPosted_ = false;
}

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

void DownWindowDisplay::setStepLine(const QString &text)
{
    {
        std::lock_guard lock(stepMutex_);
        pendingStep_ = text;
        // When a post is already pending, replacing the text is enough. For example, three lines
        // set before the GUI thread runs give one post that draws the third.
        if (stepPosted_)
            return;
        stepPosted_ = true;
    }
    bridge_.post([this, w = window_] {
        QString text;
        {
            std::lock_guard lock(stepMutex_);
            text = pendingStep_;
            // Clearing the flag under the lock, before drawing, lets the next setStepLine post
            // again.
            stepPosted_ = false;
        }
        if (w)
            w->showStepLine(text);
    });
}

void DownWindowDisplay::setTotalProgress(int percent)
{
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

void DownWindowDisplay::showCounters(const TallyCounts &counts)
{
    bridge_.post([w = window_, counts] {
        if (w)
            w->showCounters(counts);
    });
}

void DownWindowDisplay::restoreButtons()
{
    bridge_.post([w = window_] {
        if (w)
            w->restoreButtons();
    });
}
