#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

// The look shared by the text progress bar and the list's progress cells: a dark blue bar on white,
// with the text white where it lies on the bar and in the bar colour elsewhere.
namespace ProgressPainter {

inline const QColor defaultBar{0, 0, 153};
inline const QColor defaultBackground{255, 255, 255};

void paint(QPainter &painter, const QRect &rect, int percent, const QString &text, const QFont &font,
           const QColor &bar = defaultBar, const QColor &background = defaultBackground);

} // namespace ProgressPainter
