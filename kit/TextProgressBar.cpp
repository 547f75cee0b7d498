/*
 * Wraps QProgressBar so that the shown text and the painted bar both come from one whole-number
 * percentage of the current range, while ProgressPainter draws the bar inside a one-pixel frame.
 */
#include "kit/TextProgressBar.h"

#include "kit/ProgressPainter.h"

#include <QPainter>

TextProgressBar::TextProgressBar(QWidget *parent)
    : QProgressBar(parent), bar_(ProgressPainter::defaultBar), background_(ProgressPainter::defaultBackground)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAccessibleName(tr("Progress"));
}

void TextProgressBar::stepIt()
{
    // Clamped so that repeated steps stop at the maximum: with value 98, step 5 and maximum 100,
    // the value becomes 100, not 103.
    setValue(qMin(maximum(), value() + step_));
}

int TextProgressBar::percent() const
{
    // Worked in 64 bits so that a wide range can't overflow. With range 0 to 200 and value 50,
    // done is 50 and the result is 25.
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return value() >= maximum() ? 100 : 0;
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
    return int(done * 100 / span);
}

QString TextProgressBar::text() const
{
    return isTextVisible() ? QString::number(percent()) + u'%' : QString();
}

void TextProgressBar::setBarColor(const QColor &color)
{
    bar_ = color;
    update();
}

void TextProgressBar::setBackgroundColor(const QColor &color)
{
    background_ = color;
    update();
}

void TextProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    ProgressPainter::paint(painter, rect().adjusted(1, 1, -1, -1), percent(), text(), font(), bar_, background_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
}
