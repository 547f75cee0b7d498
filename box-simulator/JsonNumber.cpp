/*
 * Reads an unsigned integer from a JSON number or text. A fraction is cut off, and a negative or
 * out-of-range value gives no number.
 */
#include "box-simulator/JsonNumber.h"

#include <QString>

std::optional<uint64_t> jsonNumber(const QJsonValue &value)
{
    constexpr double kPast64Bits = 18446744073709551616.0; // 2^64
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d >= 0 && d < kPast64Bits)
            return uint64_t(d);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // Base 0 takes a 0x prefix as hexadecimal and a leading 0 as octal.
        const uint64_t parsed = value.toString().toULongLong(&ok, 0);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}
