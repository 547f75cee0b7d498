// Loading a 1 MB image, and a quarter of it, into the simulated box: the whole loading (log,
// display, checks) against a bare loop of the same exchanges through the binding.
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "shell/FirmwareLoader.h"
#include "platform/GuiBridge.h"

#include "bench/support/Overhead.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
struct Silent : Prompter {
    Answer show(const QString &, const QString &, Buttons, Icon) override { return Answer::Ok; }
};

// Forwards to the GUI thread through a bridge, as the main window's display does.
struct BridgedDisplay : LoaderDisplay {
    static constexpr std::chrono::milliseconds kPieceInterval{20};
    GuiBridge &bridge;
    QString status, counter;
    qint64 progress = 0;
    explicit BridgedDisplay(GuiBridge &b) : bridge(b) {}
    void setStatus(const QString &text) override
    {
        bridge.post([this, text] { status = text; });
    }
    void setCounter(const char *phase, int bytes, int size) override
    {
        bridge.postLatest(0, kPieceInterval, [this, phase, bytes, size] {
            counter = QString::asprintf("%s: %d/%d[byte]", phase, bytes, size);
        });
    }
    void setProgressRange(int) override {}
    void setProgress(int position) override
    {
        bridge.postLatest(1, kPieceInterval, [this, position] { progress = position; });
    }
};

// Gives how many exchanges it made.
long bareLoop(const LinkDriver &driver, const QByteArray &image)
{
    long exchanges = 0;
    uint8_t request[64] = {};
    uint8_t reply[64] = {};
    unsigned int transferred = 0;
    auto send = [&](uint8_t opcode, const uint8_t *payload, int count) {
        request[0] = opcode;
        request[1] = uint8_t(count);
        std::memcpy(request + 2, payload, size_t(count));
        driver.write(request, count + 2, &transferred);
        driver.read(reply, 64, &transferred);
        ++exchanges;
    };
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    const int size = int(image.size());
    driver.close();
    driver.openDevice(21);
    send(0xF1, nullptr, 0);
    send(0xF2, nullptr, 0);
    const uint32_t sectors = uint32_t((size + 0x1FFFF) / 0x20000);
    const uint8_t erase[4] = {uint8_t(sectors), uint8_t(sectors >> 8), uint8_t(sectors >> 16), uint8_t(sectors >> 24)};
    send(0xF3, erase, 4);
    for (int at = 0; at < size; at += 32)
        send(0xF4, bytes + at, std::min(32, size - at));
    for (int at = 0; at < size; at += 62) {
        const uint8_t count = uint8_t(std::min(62, size - at));
        send(0xF5, &count, 1);
    }
    driver.close();
    return exchanges;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SimulatedBoxEnvironment dir(R"({"latencyUs": 0, "boxFlash": {"sizeKB": 1024}})");
    dir.stopTracing();

    LinkDriver driver;
    if (!driver.bind(dir.path(), QStringLiteral(VARNEL_QUELLINK_PATH))) {
        std::fprintf(stderr, "the simulated box can't be loaded\n");
        return 1;
    }
    // The 1 MB image, and a quarter of it for the per-exchange slope.
    QByteArray large(1024 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + (i >> 9));
    const std::array<QByteArray, 2> images{large.left(large.size() / 4), large};

    MessageLog log;
    log.open(dir.filePath("Varnel Log.txt"));
    Silent prompter;
    GuiBridge bridge;
    BridgedDisplay display(bridge);
    bool loaded = true;
    const Overhead overhead = measureOverhead(
        31,
        // The loading runs on a worker while this thread shows its updates.
        [&](Workload workload) {
        QEventLoop loop;
        std::thread worker([&] {
            Exchange exchange(driver, log);
            exchange.open();
            FirmwareLoader loader(exchange, prompter, QStringLiteral("Varnel"), display);
            loaded = loader.load(images[size_t(workload)]) && loaded;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        // The loading's log lines are its cost, whenever the log's flusher would write them out.
        log.flush();
        },
        // On a thread of its own as well, so both sides pay the same for the thread.
        [&](Workload workload) {
        long exchanges = 0;
        std::thread([&] { exchanges = bareLoop(driver, images[size_t(workload)]); }).join();
        return exchanges;
    });

    if (!loaded) {
        std::fprintf(stderr, "the loading failed\n");
        return 1;
    }
    printRatio("loading.firmware_1mb", overhead);
    std::printf("loading.firmware_1mb.seconds %.3f s info\n", overhead.operationSeconds);
    printOverhead("loading", overhead);
    return 0;
}
