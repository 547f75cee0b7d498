#pragma once

#include <cstdio>

// What an operation adds to each exchange over a bare loop of the same exchanges, in nanoseconds:
// a full-speed USB exchange takes 1 to 2 ms, so under 500 ns is lost in it.
inline void printOverheadPerExchange(const char *name, double operationSeconds, double loopSeconds, long exchanges)
{
    std::printf("%s.overhead_per_exchange.ns %.0f ns <500\n", name,
                (operationSeconds - loopSeconds) / double(exchanges) * 1e9);
}
