#pragma once

#include "programming/DisplayColours.h"
#include "programming/SocketYield.h"

#include <QString>

namespace colours {
constexpr Rgb kCheckSocket{192, 0, 0};
} // namespace colours

// A socket's yield line: its counts since Reset, led by "⚠ check socket" when it needs a look.
QString socketYieldText(const SocketYield &yield);
// The same in full, for the socket's tooltip.
QString socketYieldToolTip(int socket, const SocketYield &yield);
