#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The resource text forms: one record a line, `count` blank-separated fields of which the last
// takes the rest of the line (names may hold blanks); "#" starts a comment line.
namespace LineFields {
// The fields of `line`, or nothing when it is blank or a comment. Throws on a short line.
std::optional<QStringList> split(const QString &line, int count);
// "0x.." is hexadecimal, anything else decimal. Throws unless it fits in `maximum`.
uint32_t number(const QString &field, uint32_t maximum);
} // namespace LineFields
