#include "kit/ResultLabel.h"

#include <QEvent>

#include <algorithm>

ResultLabel::ResultLabel(const QString &text, const QString &caption, QWidget *parent) : QLabel(text, parent)
{
    // An accessible name would hide the text; QLabel announces its text as the name instead.
    setAccessibleDescription(caption);
    setTextFormat(Qt::PlainText);
}

void ResultLabel::reserveRoomFor(const QStringList &texts)
{
    reserved_ = texts;
    widestReserved_.reset();
    updateGeometry();
}

QStringList ResultLabel::everyDigit(const QString &pattern, QStringView digits)
{
    QStringList texts;
    for (const QChar digit : digits)
        texts << QString(pattern).replace(QLatin1Char('#'), digit);
    return texts;
}

void ResultLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        widestReserved_.reset();
    QLabel::changeEvent(event);
}

int ResultLabel::reservedWidth() const
{
    // Measured once per font: layouts ask on every text change, and shaping every reserved text
    // each time cost the GUI thread more than a run's packets cost the worker.
    if (!widestReserved_) {
        int widest = 0;
        const QFontMetrics metrics = fontMetrics();
        // Measured as QLabel measures its own text, whose rounding may add a pixel to the advance.
        for (const QString &text : reserved_)
            widest = std::max(widest, metrics.boundingRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, 0, text).width());
        widestReserved_ = widest;
    }
    const QMargins frame = contentsMargins();
    return *widestReserved_ + 2 * margin() + frame.left() + frame.right();
}

QSize ResultLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(std::max(size.width(), reservedWidth()));
    return size;
}

QSize ResultLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    size.setWidth(std::max(size.width(), reservedWidth()));
    return size;
}
