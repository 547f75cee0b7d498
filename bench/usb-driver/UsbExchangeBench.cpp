#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/LinkDriver.h"
#include "tests/equipment/EmulatedUsbBox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

#include <unistd.h>

// Request and reply exchanges (0xD4 program data, 64 bytes out, 9 back) through the USB driver
// library and libusb over a box that umockdev emulates, counted per second of wall-clock time.
// A figure of the path libusb and the emulation add, not of a real bus.
namespace {

const LinkDriver *boxLink = nullptr;

bool exchange(uint8_t *packet, int size)
{
    unsigned int transferred = 0;
    uint8_t reply[64];
    return boxLink->write(packet, size, &transferred) && boxLink->read(reply, 64, &transferred) && transferred == 9;
}

void UsbExchange(benchmark::State &state)
{
    uint8_t enable[2] = {0xD0, 0};
    uint8_t address[7] = {0xD3, 5, 0, 0, 0, 0, 0x5A};
    uint8_t data[64] = {0xD4, 62};
    for (int i = 2; i < 64; ++i)
        data[i] = uint8_t(i);
    boxLink->close();
    if (!boxLink->openDevice(21) || !exchange(enable, 2) || !exchange(address, 7)) {
        state.SkipWithError("the emulated box did not accept the run");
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
BENCHMARK(UsbExchange)->MinTime(1.0)->UseRealTime();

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
    // libusb reaches the emulated box only through umockdev's preload: start again under it.
    if (!EmulatedUsbBox::busEmulated()) {
        std::vector<char *> arguments{const_cast<char *>("umockdev-wrapper")};
        arguments.insert(arguments.end(), argv, argv + argc);
        arguments.push_back(nullptr);
        execvp("umockdev-wrapper", arguments.data());
        std::perror("umockdev-wrapper");
        return 1;
    }
    SimulatedBoxEnvironment box;
    if (!box.isValid())
        return 1;
    box.stopTracing();
    EmulatedUsbBox usb;
    if (!usb.isValid())
        return 1;

    static LinkDriver driver;
    if (!driver.bind({}, QStringLiteral(QUELLINK_USB_LIBRARY))) {
        std::fprintf(stderr, "can't load %s\n", QUELLINK_USB_LIBRARY);
        return 1;
    }
    boxLink = &driver;

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout << "usb.exchange.rate " << std::llround(reporter.rate) << " exch/s none" << std::endl;
    return 0;
}
