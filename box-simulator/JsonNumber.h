#pragma once

#include <QJsonValue>

#include <cstdint>
#include <optional>

// Numbers may be written as JSON numbers or as "0x.." text, which reads better for ids.
// A JSON number past the 64-bit range is no number here: converting it would be undefined.
std::optional<uint64_t> jsonNumber(const QJsonValue &value);
