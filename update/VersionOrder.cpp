/*
 * Implements compareVersions by splitting both texts at dots, padding the shorter list with "0"
 * parts, and comparing the parts in order. nextRun walks each part as alternating runs of digits
 * and non-digits, and compareRuns orders each pair of runs. The first nonzero result decides, and
 * equal parts fall through to the next.
 */
#include "update/VersionOrder.h"

#include <QStringList>

#include <algorithm>

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The run that starts at `pos`, which moves past it.
QStringView nextRun(QStringView part, qsizetype &pos)
{
    const qsizetype start = pos;
    // Requires pos < part.size(); compareParts calls it only while both indices are inside their
    // parts, so the run returned is never empty.
    const bool digits = isDigit(part[pos]);
    while (pos < part.size() && isDigit(part[pos]) == digits)
        ++pos;
    return part.sliced(start, pos - start);
}

// Compares digit strings of any length without converting them, so no run can overflow.
int compareNumbers(QStringView a, QStringView b)
{
    auto stripZeros = [](QStringView s) {
        qsizetype i = 0;
        // The i + 1 bound keeps the last character, so "000" becomes "0" rather than empty.
        while (i + 1 < s.size() && s[i] == QLatin1Char('0'))
            ++i;
        return s.sliced(i);
    };
    a = stripZeros(a);
    b = stripZeros(b);
    // Once the zeros are stripped, a longer digit run is the larger number: "12" against "9" gives
    // 1 by length alone.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

int compareRuns(QStringView a, QStringView b)
{
    const bool aNumber = isDigit(a.front());
    const bool bNumber = isDigit(b.front());
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    return aNumber ? compareNumbers(a, b) : sign(a.compare(b));
}

int compareParts(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (const int order = compareRuns(nextRun(a, i), nextRun(b, j)))
            return order;
    }
    // Handles a part that ends first: "9" against "9b" gives 0 - 1 = -1. An empty part, as in
    // "1..2", against "0" also gives -1.
    return (i < a.size()) - (j < b.size());
}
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
        if (const int order = compareParts(l, r))
            return order;
    }
    return 0;
}
