#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// How the editor reads back the text of a list cell.

// Leading blanks, an optional sign, an optional "0x"/"0X", then hexadecimal digits up to the
// first other character. No digits reads as 0, a minus negates modulo 2^32 and a value beyond
// 32 bits reads as 0xFFFFFFFF.
uint32_t readHexCell(const QString &text);

// Leading blanks, an optional sign, then decimal digits up to the first other character. No
// digits reads as 0; a negative value is kept as its two's complement. A value that 32 bits can't
// hold, signed or unsigned (below -2147483648 or above 4294967295), gives nothing.
std::optional<uint32_t> readDecimalCell(const QString &text);
