#include "kit/ResultLabel.h"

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
    updateGeometry();
}

QStringList ResultLabel::everyDigit(const QString &pattern, QStringView digits)
{
    QStringList texts;
    for (const QChar digit : digits)
        texts << QString(pattern).replace(QLatin1Char('#'), digit);
    return texts;
}

int ResultLabel::reservedWidth() const
{
    int widest = 0;
    const QFontMetrics metrics = fontMetrics();
    // Measured as QLabel measures its own text, whose rounding may add a pixel to the advance.
    for (const QString &text : reserved_)
        widest = std::max(widest, metrics.boundingRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, 0, text).width());
    const QMargins frame = contentsMargins();
    return widest + 2 * margin() + frame.left() + frame.right();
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
