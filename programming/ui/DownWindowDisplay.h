#pragma once

#include "programming/SocketDisplay.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <mutex>

class CDownWindow;
class GuiBridge;

// The download window as a run's worker sees it: every update travels to the GUI thread
// through the window's bridge, in order. Progress values already shown are not sent again.
// The step line changes with every packet, faster than anyone reads it, so it is sent at most
// every kStepInterval; a newer text still waiting goes before any other update.
class DownWindowDisplay : public SocketDisplay {
public:
    DownWindowDisplay(GuiBridge &bridge, CDownWindow &window);

    // Before a run starts.
    void reset();
    void setChecksumWanted(bool wanted) { checksumWanted_ = wanted; }

    void setSocketText(int socket, const QString &text) override;
    void setSocketColour(int socket, Rgb colour) override;
    void setStepLine(const StepLine &line) override;
    void setTotalProgress(int percent) override;
    void setTotalTextVisible(bool visible) override;
    void setFileProgress(int row, int percent) override;
    void setFileChecksum(int row, uint32_t checksum) override;
    void showCounters(const TallyCounts &counts) override;
    void restoreButtons() override;
    bool checksumWanted() const override { return checksumWanted_; }

    static constexpr std::chrono::milliseconds kStepInterval{20};

private:
    void flushStep();
    void postStep();

    GuiBridge &bridge_;
    QPointer<CDownWindow> window_;
    std::atomic<bool> checksumWanted_{false};
    std::mutex stepMutex_;
    StepLine pendingStep_;
    bool stepWaiting_ = false; // a text not yet on its way
    bool stepPosted_ = false;  // a post on its way, which takes the newest text
    std::chrono::steady_clock::time_point lastStepPost_;
};
