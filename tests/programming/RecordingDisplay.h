/*
 * A SocketDisplay that stores every call instead of drawing it, so tests can check what a run
 * showed. Per-slot arrays keep the last text and colour of each socket. The lists and vectors keep
 * each step line, progress value, checksum and counter snapshot in the order they arrived.
 * restoreButtons only counts its calls, and checksumWanted returns whatever the test set.
 * onStepLine lets a test act at the moment a step line arrives.
 */
#pragma once

#include "programming/SocketDisplay.h"

#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The download window as a run sees it, recorded.
class RecordingDisplay : public SocketDisplay {
public:
    std::array<QString, kSocketSlots> texts;
    std::array<Rgb, kSocketSlots> colours;
    QStringList stepLines;
    std::vector<int> total;
    std::vector<std::pair<int, int>> fileProgress;
    std::vector<std::pair<int, uint32_t>> fileChecksums;
    std::vector<TallyCounts> counters;
    // Counts the calls to restoreButtons.
    int restored = 0;
    bool checksum = false;
    QStringList masterTexts; // every text socket 0 was given, in order
    // Called with each step line right after it is stored, when set.
    std::function<void(const QString &)> onStepLine;

    void setSocketText(int socket, const QString &text) override
    {
        texts[size_t(socket)] = text;
        // Besides the last text kept per slot, socket 0's full history is kept in masterTexts.
        if (socket == 0)
            masterTexts << text;
    }
    void setSocketColour(int socket, Rgb colour) override { colours[size_t(socket)] = colour; }
    void setStepLine(const StepLine &line) override
    {
        stepLines << line.text();
        if (onStepLine)
            onStepLine(stepLines.last());
    }
    void setTotalProgress(int percent) override { total.push_back(percent); }
    void setTotalTextVisible(bool) override {}
    void setFileProgress(int row, int percent) override { fileProgress.emplace_back(row, percent); }
    void setFileChecksum(int row, uint32_t checksum) override { fileChecksums.emplace_back(row, checksum); }
    void showCounters(const TallyCounts &counts) override { counters.push_back(counts); }
    void restoreButtons() override { ++restored; }
    bool checksumWanted() const override { return checksum; }
};
