/*
 * Prints work progress either as a bar redrawn in place, as one line per change, or not at all.
 * Every member takes mutex_, so progress, phase changes and plain lines from different threads
 * don't interleave. A bar line is left open until printLine or finish ends it with a newline.
 * finish also resets the shown state, so the next operation prints from scratch.
 */
#include "varnelctl/ProgressPrinter.h"

#include <algorithm>
#include <unistd.h>

namespace {
// The longest phase name: a bar keeps its place whichever phase it names.
constexpr int kNameWidth = 7;
} // namespace

// Quiet always wins. Otherwise the choice follows whether stderr is a terminal, even though
// printing goes to out_.
ProgressPrinter::Style ProgressPrinter::styleFor(bool quiet)
{
    if (quiet)
        return Style::Quiet;
    return ::isatty(STDERR_FILENO) ? Style::Bar : Style::Lines;
}

const char *ProgressPrinter::phaseName(WorkPhase phase)
{
    switch (phase) {
    case WorkPhase::Erase: return "erase";
    case WorkPhase::Program: return "program";
    case WorkPhase::Verify: return "verify";
    case WorkPhase::Read: return "read";
    case WorkPhase::Load: return "load";
    }
    // Reached only by a value outside the listed phases.
    return "";
}

void ProgressPrinter::setPhase(WorkPhase phase)
{
    std::lock_guard lock(mutex_);
    phase_ = phase;
}

void ProgressPrinter::show(int percent)
{
    std::lock_guard lock(mutex_);
    // Out-of-range values are clamped, and repeated ones are skipped: show(150) twice prints 100%
    // once for the same phase.
    percent = std::clamp(percent, 0, 100);
    if (style_ == Style::Quiet || (percent == shown_ && phase_ == shownPhase_))
        return;
    shown_ = percent;
    shownPhase_ = phase_;
    const char *name = phase_ ? phaseName(*phase_) : nullptr;
    if (style_ == Style::Lines) {
        if (name)
            std::fprintf(out_, "%s %d%%\n", name, percent);
        else
            std::fprintf(out_, "%d%%\n", percent);
    } else {
        constexpr int kWidth = 40;
        // Integer division rounds down: 37% gives 14 '#' and 26 '.'.
        const int filled = percent * kWidth / 100;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, '.');
        if (name)
            std::fprintf(out_, "\r%-*s [%s] %3d%%", kNameWidth, name, bar.constData(), percent);
        else
            std::fprintf(out_, "\r[%s] %3d%%", bar.constData(), percent);
        barDrawn_ = true;
    }
    std::fflush(out_);
}

void ProgressPrinter::printLine(const QByteArray &line)
{
    std::lock_guard lock(mutex_);
    if (barDrawn_) {
        endBarLine();
        // The bar's line was ended, so the next show redraws it even at the same percent.
        shown_ = -1;
    }
    std::fputs(line.constData(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressPrinter::finish()
{
    std::lock_guard lock(mutex_);
    if (barDrawn_) {
        endBarLine();
        std::fflush(out_);
    }
    // Cleared so the next operation's first show prints even at the same percent and phase.
    shown_ = -1;
    phase_.reset();
    shownPhase_.reset();
}

void ProgressPrinter::endBarLine()
{
    std::fputc('\n', out_);
    barDrawn_ = false;
}
