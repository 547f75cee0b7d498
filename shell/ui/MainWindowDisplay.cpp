/*
 * Hands main-window updates from any thread to the GUI thread by posting lambdas through
 * GuiBridge. Each lambda holds a QPointer, so an update that runs after the window is gone does
 * nothing. The counter and the bar go through postLatest, each under its own key, which holds them
 * to the header's kPieceInterval.
 */
#include "shell/ui/MainWindowDisplay.h"

#include "platform/GuiBridge.h"
#include "shell/ui/CVarnelDlg.h"

namespace {
enum BridgeKey { LoadingCounter, LoadingProgress };
} // namespace

MainWindowDisplay::MainWindowDisplay(GuiBridge &bridge, CVarnelDlg &window) : bridge_(bridge), window_(&window) {}

void MainWindowDisplay::setFirstLine(const QString &text)
{
    bridge_.post([w = window_, text] {
        if (w)
            w->showFirstLine(text);
    });
}

void MainWindowDisplay::setSecondLine(const QString &text)
{
    bridge_.post([w = window_, text] {
        if (w)
            w->showSecondLine(text);
    });
}

void MainWindowDisplay::setStatus(const QString &text)
{
    setSecondLine(text);
}

void MainWindowDisplay::setCounter(const char *phase, int bytes, int size)
{
    // The phase is captured as a pointer, not copied, so it must stay valid until the posted call
    // runs, as a string literal does; for example it shows "Write: 64/100[byte]".
    bridge_.postLatest(LoadingCounter, kPieceInterval, [w = window_, phase, bytes, size] {
        if (w)
            w->showCounter(QString::asprintf("%s: %d/%d[byte]", phase, bytes, size));
    });
}

void MainWindowDisplay::setProgressRange(int maximum)
{
    bridge_.post([w = window_, maximum] {
        if (w)
            w->showProgressRange(maximum);
    });
}

void MainWindowDisplay::setProgress(int position)
{
    bridge_.postLatest(LoadingProgress, kPieceInterval, [w = window_, position] {
        if (w)
            w->showProgress(position);
    });
}
