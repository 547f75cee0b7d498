/*
 * Reads cell text for the editor. Both readers share Cursor, a position over the text whose peek
 * gives a null QChar past the end, and readSign for leading blanks and the sign. Each then takes
 * digits up to the first other character and ignores the rest.
 */
#include "catalogue-editor/CellReading.h"

namespace {
struct Cursor {
    const QString &text;
    qsizetype at = 0;

    bool atEnd() const { return at >= text.size(); }
    // The null QChar lets lookahead such as peek(2) run without bounds checks, and hexDigit
    // rejects it as a digit.
    QChar peek(qsizetype ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : QChar(); }
};

// Skips leading blanks and reads an optional sign; true for a minus.
bool readSign(Cursor &cursor)
{
    static const QString blanks = QStringLiteral(" \t\n\v\f\r");
    while (!cursor.atEnd() && blanks.contains(cursor.peek()))
        ++cursor.at;
    const QChar sign = cursor.peek();
    if (sign == QLatin1Char('+') || sign == QLatin1Char('-'))
        ++cursor.at;
    // The sign is consumed even with no digits after it, so "-" reads as 0.
    return sign == QLatin1Char('-');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

uint32_t readHexCell(const QString &text)
{
    Cursor cursor{text};
    const bool negative = readSign(cursor);
    // "0x" counts as a prefix only when a digit follows; otherwise the "0" alone is the number.
    if (cursor.peek() == QLatin1Char('0') && (cursor.peek(1) == QLatin1Char('x') || cursor.peek(1) == QLatin1Char('X'))
        && hexDigit(cursor.peek(2)) >= 0)
        cursor.at += 2;
    uint64_t value = 0;
    bool overflow = false;
    // Digits are still consumed after overflow. Pinning value to 0xFFFFFFFF keeps value * 16 + 15
    // inside 64 bits.
    for (int digit; (digit = hexDigit(cursor.peek())) >= 0; ++cursor.at) {
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    // Overflow beats a minus: "-100000000" gives 0xFFFFFFFF, not its negation.
    if (overflow)
        return 0xFFFFFFFFu;
    // "-1" gives 0xFFFFFFFF and "-0x10" gives 0xFFFFFFF0.
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

std::optional<uint32_t> readDecimalCell(const QString &text)
{
    Cursor cursor{text};
    const bool negative = readSign(cursor);
    uint64_t value = 0;
    for (; !cursor.atEnd() && cursor.peek() >= QLatin1Char('0') && cursor.peek() <= QLatin1Char('9'); ++cursor.at) {
        value = value * 10 + uint64_t(cursor.peek().unicode() - '0');
        // Checked after each digit, so the 64-bit value never grows past about ten times 2^32.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // -2147483648 is the lowest value accepted: 0x80000000 negates to itself.
    if (negative && value > 0x80000000u)
        return std::nullopt;
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}
