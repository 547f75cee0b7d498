#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The fastest of `rounds` timings of `work`, in seconds: the least disturbed by a busy machine.
inline double bestTime(int rounds, const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    double fastest = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}
