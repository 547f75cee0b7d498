#include "nand/NandReadTexts.h"

QString badBlockListText(int32_t count, const std::vector<int32_t> &blocks)
{
    QString text = QString::asprintf("Bad Block Count => %d\r\n\r\n", count);
    for (const int32_t block : blocks)
        text += QString::asprintf("%d\r\n", block);
    return text;
}

QString selectionCopyText(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        text += QLatin1Char(digits[b >> 4]);
        text += QLatin1Char(digits[b & 0x0F]);
        text += QLatin1Char(' ');
    }
    return text;
}
