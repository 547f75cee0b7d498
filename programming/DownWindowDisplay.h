#pragma once

#include "SocketDisplay.h"

#include <QPointer>

#include <atomic>
#include <mutex>

class CDownWindow;
class GuiBridge;

// The download window as a run's worker sees it: every update travels to the GUI thread
// through the window's bridge, in order. Progress values already shown are not sent again,
// and of several step lines still on their way only the newest is drawn.
class DownWindowDisplay : public SocketDisplay {
public:
    DownWindowDisplay(GuiBridge &bridge, CDownWindow &window);

    // Before a run starts.
    void reset();
    void setChecksumWanted(bool wanted) { checksumWanted_ = wanted; }

    void setSocketText(int socket, const QString &text) override;
    void setSocketColour(int socket, Rgb colour) override;
    void setStepLine(const QString &text) override;
    void setTotalProgress(int percent) override;
    void setTotalTextVisible(bool visible) override;
    void setFileProgress(int row, int percent) override;
    void showCounters(const TallyCounts &counts) override;
    void restoreButtons() override;
    bool checksumWanted() const override { return checksumWanted_; }

private:
    GuiBridge &bridge_;
    QPointer<CDownWindow> window_;
    std::atomic<bool> checksumWanted_{false};
    std::mutex stepMutex_;
    QString pendingStep_;
    bool stepPosted_ = false;
};
