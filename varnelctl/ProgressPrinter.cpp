#include "varnelctl/ProgressPrinter.h"

#include <QByteArray>

#include <algorithm>
#include <unistd.h>

ProgressPrinter::Style ProgressPrinter::styleFor(bool quiet)
{
    if (quiet)
        return Style::Quiet;
    return ::isatty(STDERR_FILENO) ? Style::Bar : Style::Lines;
}

void ProgressPrinter::show(int percent)
{
    std::lock_guard lock(mutex_);
    percent = std::clamp(percent, 0, 100);
    if (style_ == Style::Quiet || percent == shown_)
        return;
    shown_ = percent;
    if (style_ == Style::Lines) {
        std::fprintf(out_, "%d%%\n", percent);
    } else {
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, '.');
        std::fprintf(out_, "\r[%s] %3d%%", bar.constData(), percent);
    }
    std::fflush(out_);
}

void ProgressPrinter::finish()
{
    std::lock_guard lock(mutex_);
    if (style_ == Style::Bar && shown_ >= 0) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    shown_ = -1;
}
