#pragma once

#include "platform/WorkPhase.h"

#include <QByteArray>

#include <cstdio>
#include <mutex>
#include <optional>

// Progress on standard error, named after its phase: one redrawn bar on a terminal, a line per new
// percentage otherwise, nothing when quiet. Every other line varnelctl writes there while work runs
// goes through it too, so a drawn bar's line is always ended first. Called from the worker as well
// as the main thread.
class ProgressPrinter {
public:
    enum class Style { Quiet, Lines, Bar };

    explicit ProgressPrinter(Style style, std::FILE *out = stderr) : style_(style), out_(out) {}
    // The style for standard error as it is: a bar on a terminal, lines otherwise.
    static Style styleFor(bool quiet);
    // How progress names a phase.
    static const char *phaseName(WorkPhase phase);

    // What the percentages count from now on.
    void setPhase(WorkPhase phase);
    void show(int percent);
    // Writes `line` and a line break in every style; the bar is drawn again under it at its next show.
    void printLine(const QByteArray &line);
    // Ends a drawn bar's line; the next show starts afresh, without a phase.
    void finish();

private:
    void endBarLine();

    std::mutex mutex_;
    Style style_;
    std::FILE *out_;
    std::optional<WorkPhase> phase_;
    std::optional<WorkPhase> shownPhase_;
    int shown_ = -1;
    bool barDrawn_ = false;
};
