#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

// What an operation adds to each exchange over a bare loop of the same exchanges. Both run on a
// small and a large workload, taking turns, so that whatever else the machine does meets them
// alike. The slope from small to large is the cost of one exchange: what a run pays once (a
// thread start, the log's flush, the box saving its state) drops out of it and is told apart.
// Costs are the processor time of the whole process, all its threads: a wait (for the disk, a
// timer) doesn't count, and other programs on the cores change it far less than the time on the
// clock. The least of the rounds is the least disturbed.
enum class Workload { Small, Large };

struct Overhead {
    double perExchangeNs = 0;
    // What the operation adds once per run.
    double fixedMs = 0;
    // Wall time of the large operation and of its loop, the fastest of the rounds.
    double operationSeconds = 0;
    double loopSeconds = 0;
};

namespace overhead {
// The least processor and wall time of one side on one workload over the rounds.
struct Cost {
    double processor = 1e30;
    double wall = 1e30;

    void take(const std::function<void()> &work)
    {
        const std::clock_t processorStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        work();
        processor = std::min(processor, double(std::clock() - processorStart) / CLOCKS_PER_SEC);
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
};
} // namespace overhead

// `loop` gives how many exchanges it made.
inline Overhead measureOverhead(int rounds, const std::function<void(Workload)> &operation,
                                const std::function<long(Workload)> &loop)
{
    std::array<overhead::Cost, 2> bare;
    std::array<overhead::Cost, 2> whole;
    std::array<long, 2> exchanges{};
    // Unmeasured first: the first runs meet cold caches and a box whose state is still smaller than
    // it stays after them.
    for (const Workload workload : {Workload::Small, Workload::Large}) {
        loop(workload);
        operation(workload);
    }
    for (int round = 0; round < rounds; ++round) {
        for (const Workload workload : {Workload::Small, Workload::Large}) {
            const size_t i = size_t(workload);
            bare[i].take([&] { exchanges[i] = loop(workload); });
            whole[i].take([&] { operation(workload); });
        }
    }
    const double smallAdded = whole[0].processor - bare[0].processor;
    const double largeAdded = whole[1].processor - bare[1].processor;
    const double perExchange = (largeAdded - smallAdded) / double(exchanges[1] - exchanges[0]);
    Overhead result;
    result.perExchangeNs = perExchange * 1e9;
    result.fixedMs = (smallAdded - perExchange * double(exchanges[0])) * 1e3;
    result.operationSeconds = whole[1].wall;
    result.loopSeconds = bare[1].wall;
    return result;
}

// A full-speed USB exchange takes 1 to 2 ms, so under 500 ns per exchange is lost in it. The
// fixed cost is what a run of no exchange would take beyond the loop: information, no target.
inline void printOverhead(const char *name, const Overhead &overhead)
{
    std::printf("%s.overhead_per_exchange.ns %.0f ns <500\n", name, overhead.perExchangeNs);
    std::printf("%s.fixed_per_run.ms %.1f ms info\n", name, overhead.fixedMs);
}

// The large run's whole time against its loop's, fixed costs included, which a run of a real box
// (1 to 2 ms an exchange) hides: information, no target.
inline void printRatio(const char *name, const Overhead &overhead)
{
    std::printf("%s.ratio %.2f x info\n", name, overhead.operationSeconds / overhead.loopSeconds);
}
