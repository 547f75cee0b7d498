/*
 * The engine calls the setters from the worker, and the command reads socketText and fileChecksum
 * afterwards; one mutex guards both sides.
 */
#pragma once

#include "programming/SocketDisplay.h"
#include "varnelctl/ProgressPrinter.h"

#include <QMap>

#include <array>
#include <mutex>

// The download window's displays for a command-line run: socket lines and checksums are kept
// for the result, the total bar goes to the progress printer.
class ConsoleSocketDisplay : public SocketDisplay {
public:
    // checksumWanted is fixed here and reported to the engine through checksumWanted().
    ConsoleSocketDisplay(ProgressPrinter &progress, bool checksumWanted)
        : progress_(progress), checksumWanted_(checksumWanted)
    {
    }

    void setSocketText(int socket, const QString &text) override;
    // Colours, step lines, file bars, counters and button restores have no console form and are
    // dropped.
    void setSocketColour(int, Rgb) override {}
    void setStepLine(const StepLine &) override {}
    void setTotalProgress(int percent) override { progress_.show(percent); }
    void setPhase(WorkPhase phase) override { progress_.setPhase(phase); }
    void setTotalTextVisible(bool) override {}
    void setFileProgress(int, int) override {}
    void setFileChecksum(int row, uint32_t checksum) override;
    void showCounters(const TallyCounts &) override {}
    void restoreButtons() override {}
    bool checksumWanted() const override { return checksumWanted_; }

    QString socketText(int socket) const;
    std::optional<uint32_t> fileChecksum(int row) const;

private:
    mutable std::mutex mutex_;
    ProgressPrinter &progress_;
    bool checksumWanted_;
    // One text per socket slot, each empty until the engine writes it.
    std::array<QString, kSocketSlots> texts_;
    // Keyed by file row; a row set twice keeps the last checksum.
    QMap<int, uint32_t> checksums_;
};
