#include "VersionOrder.h"

#include <QStringList>

#include <algorithm>

namespace {
bool isNumber(QStringView part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Compares digit strings of any length without converting them, so no part can overflow.
int compareNumbers(QStringView a, QStringView b)
{
    auto stripZeros = [](QStringView s) {
        qsizetype i = 0;
        while (i + 1 < s.size() && s[i] == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    a = stripZeros(a);
    b = stripZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int v) { return (v > 0) - (v < 0); }
} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype count = std::max(left.size(), right.size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < count; ++i) {
        const QString &l = i < left.size() ? left[i] : zero;
        const QString &r = i < right.size() ? right[i] : zero;
        const int order = isNumber(l) && isNumber(r) ? compareNumbers(l, r) : sign(l.compare(r));
        if (order != 0)
            return sign(order);
    }
    return 0;
}
