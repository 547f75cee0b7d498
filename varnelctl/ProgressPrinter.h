#pragma once

#include <cstdio>
#include <mutex>

// Progress on standard error: one redrawn bar on a terminal, a line per new percentage
// otherwise, nothing when quiet. Called from the worker.
class ProgressPrinter {
public:
    enum class Style { Quiet, Lines, Bar };

    explicit ProgressPrinter(Style style, std::FILE *out = stderr) : style_(style), out_(out) {}
    // The style for standard error as it is: a bar on a terminal, lines otherwise.
    static Style styleFor(bool quiet);

    void show(int percent);
    // Ends a drawn bar's line; the next show starts afresh.
    void finish();

private:
    std::mutex mutex_;
    Style style_;
    std::FILE *out_;
    int shown_ = -1;
};
