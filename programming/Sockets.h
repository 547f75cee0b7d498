#pragma once

#include <QString>

// The box has one MASTER socket (0) and six PACK sockets (1 to 6).
constexpr int kSocketSlots = 7;

inline QString socketName(int socket)
{
    return socket == 0 ? QStringLiteral("MASTER") : QStringLiteral("PACK-%1").arg(socket);
}
