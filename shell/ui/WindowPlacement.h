#pragma once

#include <QPoint>
#include <QSize>

// Where a window saved at `saved` opens: there, when its title bar would be on a screen that
// exists now, otherwise at the top left of the primary screen's free area (a position saved on a
// monitor that has gone would put it out of reach).
QPoint placeOnScreen(const QPoint &saved, const QSize &size);
