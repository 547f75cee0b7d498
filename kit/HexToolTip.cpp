/*
 * Builds a byte's tooltip by scanning the format once and replacing each two-character code, and
 * decides which bytes show as themselves.
 */
#include "kit/HexToolTip.h"

QChar hexDisplayChar(unsigned char byte, QChar unprintable)
{
    // Only 0x20 to 0x7E show as themselves; 0x7F and every byte with the high bit set show as
    // `unprintable`.
    return byte >= 0x20 && byte < 0x7F ? QChar(char16_t(byte)) : unprintable;
}

QString hexToolTipText(const QString &format, qint64 offset, int offsetDigits, unsigned char byte, QChar unprintable)
{
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A lone '%' at the very end has no code after it and is copied as is.
        if (format[i] != u'%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        const QChar code = format[++i];
        switch (code.unicode()) {
        // The offset is padded to the view's digit count, e.g. offset 0x1F with 8 digits gives
        // 0000001F.
        case u'R': text += QString::number(offset, 16).toUpper().rightJustified(offsetDigits, u'0'); break;
        case u'H': text += QString::number(byte, 16).toUpper().rightJustified(2, u'0'); break;
        case u'D': text += QString::number(byte); break;
        case u'O': text += QString::number(byte, 8); break;
        case u'B': text += QString::number(byte, 2).rightJustified(8, u'0'); break;
        case u'A': text += hexDisplayChar(byte, unprintable); break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        // An unknown code keeps both characters, e.g. '%x' stays '%x', while '%%' yields a single
        // '%'.
        default:
            text += u'%';
            if (code != u'%')
                text += code;
            break;
        }
    }
    return text;
}
