#pragma once

#include "programming/SocketYield.h"
#include "programming/Sockets.h"

#include <array>
#include <cstdint>
#include <mutex>

struct TallyCounts {
    uint32_t total = 0;
    uint32_t success = 0;
    uint32_t fail = 0;
    friend bool operator==(const TallyCounts &, const TallyCounts &) = default;
};

// Chips programmed, still good at the end of a run, and failed, in all and per socket. A run's
// worker counts while the window may reset, so every access is locked.
class ResultTally {
public:
    TallyCounts counts() const
    {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    void set(const TallyCounts &counts)
    {
        std::lock_guard lock(mutex_);
        counts_ = counts;
    }
    SocketYields yields() const
    {
        std::lock_guard lock(mutex_);
        return yields_;
    }
    void setYields(const SocketYields &yields)
    {
        std::lock_guard lock(mutex_);
        yields_ = yields;
    }
    // Counts the chips of sockets 0 to `sockets` - 1, socket i good when good[i].
    TallyCounts add(int sockets, const std::array<bool, kSocketSlots> &good)
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < sockets; ++i) {
            const bool chipGood = good[size_t(i)];
            ++counts_.total;
            ++(chipGood ? counts_.success : counts_.fail);
            yields_[size_t(i)].add(chipGood);
        }
        return counts_;
    }

private:
    mutable std::mutex mutex_;
    TallyCounts counts_;
    SocketYields yields_{};
};
