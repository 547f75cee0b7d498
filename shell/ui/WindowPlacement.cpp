#include "shell/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

QPoint placeOnScreen(const QPoint &saved, const QSize &size)
{
    // A point of the title bar near its left end, where the window is taken to move it.
    const QPoint grip = saved + QPoint(std::min(size.width() / 2, 50), 8);
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(grip))
            return saved;
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry().topLeft() : saved;
}
