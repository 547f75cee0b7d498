#pragma once

#include "programming/DisplayColours.h"
#include "programming/ResultTally.h"
#include "programming/SocketYield.h"

#include "platform/WorkPhase.h"

#include <QString>

// The step line: a printf format with up to two numbers, formatted only where it is shown,
// since a run changes it with every packet.
struct StepLine {
    const char *format = "";
    int first = 0;
    int second = 0;

    QString text() const { return QString::asprintf(format, first, second); }
};

// What a run sees of the download window. Calls come from the run's worker thread; the
// window's side forwards them to its widgets in order.
class SocketDisplay {
public:
    virtual ~SocketDisplay() = default;

    virtual void setSocketText(int socket, const QString &text) = 0;
    virtual void setSocketColour(int socket, Rgb colour) = 0;
    virtual void setStepLine(const StepLine &line) = 0;
    // The total progress bar runs from 0 to 100.
    virtual void setTotalProgress(int percent) = 0;
    // What the total bar counts from now on; the window doesn't name it.
    virtual void setPhase(WorkPhase) {}
    virtual void setTotalTextVisible(bool visible) = 0;
    // The Progress cell of list row `row`.
    virtual void setFileProgress(int row, int percent) = 0;
    // The CheckSum cell of list row `row`.
    virtual void setFileChecksum(int row, uint32_t checksum) = 0;
    virtual void showCounters(const TallyCounts &counts) = 0;
    // Each socket's count since Reset; a display without them shows nothing.
    virtual void showSocketYields(const SocketYields &) {}
    // Buttons as after a run.
    virtual void restoreButtons() = 0;
    // Whether the CheckSum box is checked now.
    virtual bool checksumWanted() const = 0;
};
