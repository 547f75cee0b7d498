// The hex view over a 256 MB buffer: showing it, jumping to the last row and painting one
// screen must each stay under 20 ms, and the view must add well under 1 MB beyond the buffer.
#include "kit/HexView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 bufferSize = qint64(256) << 20;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void print(const char *name, double value, const char *unit, const char *target)
{
    std::printf("%s %.1f %s %s\n", name, value, unit, target);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    auto buffer = std::make_unique<unsigned char[]>(size_t(bufferSize));
    for (qint64 i = 0; i < bufferSize; ++i)
        buffer[size_t(i)] = static_cast<unsigned char>(i * 7);

    // The view sits in a dialog as the windows place it. Fonts, style, painting engine and the
    // window's backing store are the program's once; a small view pays for them first.
    QWidget window;
    window.resize(640, 480);
    window.show();
    {
        HexView warmUp(&window);
        warmUp.setData(buffer.get(), 64);
        warmUp.setGeometry(window.rect());
        warmUp.show();
        QCoreApplication::processEvents();
        warmUp.viewport()->grab();
    }
    QCoreApplication::processEvents();

    const size_t heapBefore = heapInUse();
    QElapsedTimer timer;
    timer.start();
    HexView view(&window);
    view.setData(buffer.get(), bufferSize, buffer.get(), bufferSize);
    view.setGeometry(window.rect());
    view.show();
    view.viewport()->repaint();
    const double showMs = elapsedMs(timer);

    // The machine is shared, so the repeated steps report their median.
    std::vector<double> jumps;
    for (int i = 0; i < 9; ++i) {
        view.scrollToOffset(0);
        view.viewport()->repaint();
        timer.restart();
        view.scrollToOffset(bufferSize - 1);
        view.viewport()->repaint();
        jumps.push_back(elapsedMs(timer));
    }

    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    for (int i = 0; i < 9; ++i) {
        timer.restart();
        view.viewport()->render(&screen);
        paints.push_back(elapsedMs(timer));
    }
    const size_t heapAfter = heapInUse();
    const double jumpMs = median(jumps);
    const double paintMs = median(paints);

    print("hexview.show.ms", showMs, "ms", "<20");
    print("hexview.jump_last.ms", jumpMs, "ms", "<20");
    print("hexview.paint.ms", paintMs, "ms", "<20");
    // The screen image belongs to the measurement, not to the view.
    const double addedKb = (double(heapAfter) - double(heapBefore) - double(screen.sizeInBytes())) / 1024.0;
    print("hexview.added_memory.kb", addedKb < 0 ? 0 : addedKb, "kB", "<1024");
    return 0;
}
