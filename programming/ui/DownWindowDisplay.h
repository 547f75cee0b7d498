#pragma once

#include "programming/SocketDisplay.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <mutex>

class CDownWindow;
class GuiBridge;

// The download window as a run's worker sees it: every update travels to the GUI thread
// through the window's bridge, in order. Progress values already shown are not sent again, and
// the step line, which changes with every packet, at most every kStepInterval: a packet leaves
// its line here, and goes to the bridge only when no update of the line is on its way, since
// that update shows the newest line when it runs.
class DownWindowDisplay : public SocketDisplay {
public:
    DownWindowDisplay(GuiBridge &bridge, CDownWindow &window);

    void setChecksumWanted(bool wanted) { checksumWanted_ = wanted; }
    // Before an operation starts: the bridge drops the updates the last one left on their way.
    void restart();

    void setSocketText(int socket, const QString &text) override;
    void setSocketColour(int socket, Rgb colour) override;
    void setStepLine(const StepLine &line) override;
    void setTotalProgress(int percent) override;
    void setTotalTextVisible(bool visible) override;
    void setFileProgress(int row, int percent) override;
    void setFileChecksum(int row, uint32_t checksum) override;
    void showCounters(const TallyCounts &counts) override;
    void showSocketYields(const SocketYields &yields) override;
    void restoreButtons() override;
    bool checksumWanted() const override { return checksumWanted_; }

    static constexpr std::chrono::milliseconds kStepInterval{20};

private:
    void showNewestStepLine();

    GuiBridge &bridge_;
    QPointer<CDownWindow> window_;
    std::atomic<bool> checksumWanted_{false};
    std::mutex stepLineMutex_;
    StepLine newestStepLine_;
    bool stepLineOnItsWay_ = false;
};
