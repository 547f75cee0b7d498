/*
 * Draws the same 16-unit design at 16, 32 and 48 pixels into one QIcon, so each size is rendered
 * directly instead of scaled.
 */
#include "kit/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        painter.setPen(QPen(QColor(0, 0, 153), unit));
        for (int i = 0; i < 4; ++i) {
            // At 32 pixels unit is 2, so the lines lie at y 8, 13.4, 18.8 and 24.2.
            const qreal y = (4 + i * 2.7) * unit;
            painter.drawLine(QPointF(1 * unit, y), QPointF(15 * unit, y));
        }
        // The body, drawn after the lines, covers their middles and leaves only the ends from 1 to
        // 3 and 13 to 15 units showing as pins.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40));
        painter.drawRoundedRect(QRectF(3 * unit, 2 * unit, 10 * unit, 12 * unit), unit, unit);
        painter.setBrush(QColor(255, 200, 0));
        painter.drawEllipse(QPointF(5 * unit, 4 * unit), unit, unit);
        icon.addPixmap(pixmap);
    }
    return icon;
}
