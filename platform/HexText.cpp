/*
 * Writes two hex digits per byte into a buffer prefilled with blanks.
 */
#include "platform/HexText.h"

QString hexCopyText(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text(bytes.size() * 3, ' ');
    char *out = text.data();
    for (const char c : bytes) {
        const auto byte = uint8_t(c);
        // High nibble first: 0x4E gives '4' then 'E'.
        out[0] = digits[byte >> 4];
        out[1] = digits[byte & 0xF];
        out += 3;
    }
    return QString::fromLatin1(text);
}
