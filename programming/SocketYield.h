#pragma once

#include "programming/Sockets.h"

#include <array>
#include <bit>
#include <cstdint>

// One socket's chips since Reset, and which of its last five failed (bit 0 the latest). A
// socket where most of them failed wants looking at more than its chips do.
struct SocketYield {
    static constexpr uint8_t kRecentMask = 0x1F;
    static constexpr int kFailuresToCheck = 3;

    uint32_t good = 0;
    uint32_t failed = 0;
    uint8_t recentFailures = 0;

    void add(bool chipGood)
    {
        ++(chipGood ? good : failed);
        recentFailures = uint8_t(((recentFailures << 1) | (chipGood ? 0 : 1)) & kRecentMask);
    }
    bool needsCheck() const { return std::popcount(unsigned(recentFailures & kRecentMask)) >= kFailuresToCheck; }
    friend bool operator==(const SocketYield &, const SocketYield &) = default;
};
using SocketYields = std::array<SocketYield, kSocketSlots>;
