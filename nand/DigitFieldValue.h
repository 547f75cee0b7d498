#pragma once

#include <QString>

// The value of a digit field: its prompt positions read from the first on as a decimal number
// that ends at the first position holding no digit ("00120" is 120, "_0120" is 0).
inline int digitFieldValue(const QString &positions)
{
    int value = 0;
    for (const QChar c : positions) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}
