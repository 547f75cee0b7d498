#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/LinkDriver.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>

// Program-data exchanges (0xD4 with 62 bytes, seven sockets) through the real binding,
// at zero latency with tracing off, counted per second of wall-clock time.
namespace {

const LinkDriver *boxLink = nullptr;

bool exchange(uint8_t *packet, int size)
{
    unsigned int transferred = 0;
    uint8_t reply[64];
    return boxLink->write(packet, size, &transferred) && boxLink->read(reply, 64, &transferred) && transferred == 9;
}

void ProgramExchange(benchmark::State &state)
{
    uint8_t enable[2] = {0xD0, 0};
    uint8_t address[7] = {0xD3, 5, 0, 0, 0, 0, 0x5A};
    uint8_t data[64] = {0xD4, 62};
    for (int i = 2; i < 64; ++i)
        data[i] = uint8_t(i);
    boxLink->close();
    if (!boxLink->openDevice(21) || !exchange(enable, 2) || !exchange(address, 7)) {
        state.SkipWithError("the simulator did not accept the run");
        return;
    }
    int chunk = 0;
    for (auto _ : state) {
        // A 128 KB chip holds about 2100 chunks; start again at address 0 before its end.
        const bool ok = ++chunk == 2000 ? (chunk = 0, exchange(address, 7)) : exchange(data, 64);
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    boxLink->close();
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ProgramExchange)->MinTime(1.0)->UseRealTime();

// Plain output, so the figure line is not preceded by colour codes.
class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(OO_Tabular) {}
    double rate = 0;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (auto found = run.counters.find("rate"); found != run.counters.end() && !run.error_occurred)
                rate = found->second.value;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    SimulatedBoxEnvironment box;
    if (!box.isValid())
        return 1;
    box.stopTracing();

    static LinkDriver driver;
    if (!driver.bind({}, QStringLiteral(QUELLINK_LIBRARY))) {
        std::fprintf(stderr, "can't load %s\n", QUELLINK_LIBRARY);
        return 1;
    }
    boxLink = &driver;

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout << "sim.program_exchange.rate " << std::llround(reporter.rate) << " exch/s >=1000000" << std::endl;
    return 0;
}
