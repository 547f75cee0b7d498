/*
 * Paints a horizontal percentage bar with centred text. The text is drawn twice under
 * complementary clips so each part contrasts with what lies beneath it.
 */
#include "kit/ProgressPainter.h"

namespace ProgressPainter {

void paint(QPainter &painter, const QRect &rect, int percent, const QString &text, const QFont &font, const QColor &bar,
           const QColor &background)
{
    const int clamped = qBound(0, percent, 100);
    // Integer width, e.g. 200 pixels at 37% fills 74; at 0% filled is empty and rest covers the
    // whole rect.
    const QRect filled(rect.left(), rect.top(), rect.width() * clamped / 100, rect.height());
    const QRect rest(filled.right() + 1, rect.top(), rect.width() - filled.width(), rect.height());

    // save and restore hand the caller's painter back with its clip, pen and font unchanged.
    painter.save();
    painter.setFont(font);
    painter.fillRect(rect, background);
    painter.fillRect(filled, bar);
    if (!text.isEmpty()) {
        painter.setClipRect(filled);
        painter.setPen(background);
        painter.drawText(rect, Qt::AlignCenter, text);
        painter.setClipRect(rest);
        painter.setPen(bar);
        painter.drawText(rect, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace ProgressPainter
