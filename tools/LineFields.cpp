/*
 * Splits one record of the text resource formats into a fixed number of fields and reads numeric
 * fields within a bound, throwing std::runtime_error on malformed input.
 */
#include "tools/LineFields.h"

#include <QRegularExpression>

#include <stdexcept>

namespace LineFields {

std::optional<QStringList> split(const QString &line, int count)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")));
    if (fields.size() < count)
        throw std::runtime_error("expected " + std::to_string(count) + " fields: " + text.toStdString());
    // The last field is the rest of the line, blanks inside it kept.
    qsizetype at = 0;
    // For example, "1 2 my name" with count 3 splits into four words, and the loop stops after "2"
    // at offset 3, so the last field becomes "my name".
    for (int i = 0; i < count - 1; ++i)
        at = text.indexOf(fields[i], at) + fields[i].size();
    fields = fields.mid(0, count - 1);
    fields.append(text.mid(at).trimmed());
    return fields;
}

uint32_t number(const QString &field, uint32_t maximum)
{
    bool ok = false;
    const bool hex = field.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    // The value is parsed as 64 bits before the range check, so "0x1FFFFFFFF" is refused rather
    // than wrapped to 32 bits.
    const qulonglong value = hex ? field.mid(2).toULongLong(&ok, 16) : field.toULongLong(&ok, 10);
    if (!ok || value > maximum)
        throw std::runtime_error("not a number up to " + std::to_string(maximum) + ": " + field.toStdString());
    return uint32_t(value);
}

} // namespace LineFields
