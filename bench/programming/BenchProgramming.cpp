// Speed figures of target programming: the download engine against a bare exchange loop,
// and the file checksum against libdeflate's CRC-32 over the same bytes in memory.
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "programming/ui/CDownWindow.h"
#include "programming/ui/DownWindowIds.h"
#include "kit/ControlId.h"
#include "checksum/FileChecksum.h"
#include "kit/ReportList.h"

#include "bench/support/BestTime.h"
#include "bench/support/MemoryFolder.h"
#include "bench/support/Overhead.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 11));
    return bytes;
}

// One exchange as the engine makes it, without anything around it: a fixed buffer, no checks.
struct BareLink {
    const LinkDriver &driver;
    long exchanges = 0;
    uint8_t request[64] = {};
    uint8_t reply[64] = {};

    void send(uint8_t opcode, const uint8_t *payload = nullptr, int count = 0)
    {
        request[0] = opcode;
        request[1] = uint8_t(count);
        if (count)
            std::memcpy(request + 2, payload, size_t(count));
        unsigned int transferred = 0;
        driver.write(request, count + 2, &transferred);
        driver.read(reply, 64, &transferred);
        ++exchanges;
    }
    void sendRange(uint8_t opcode, uint32_t address, uint32_t length)
    {
        const uint8_t payload[8] = {uint8_t(address),       uint8_t(address >> 8), uint8_t(address >> 16),
                                    uint8_t(address >> 24), uint8_t(length),       uint8_t(length >> 8),
                                    uint8_t(length >> 16),  uint8_t(length >> 24)};
        send(opcode, payload, 8);
    }
    void open()
    {
        driver.close();
        driver.openDevice(21);
        unsigned int transferred = 0;
        driver.read(reply, 64, &transferred, 100);
        send(0xA0);
    }
    void close()
    {
        send(0xA8);
        driver.close();
    }
};

// The exchanges of a Program run and a Verify run of `data` at address 0, nothing else; gives
// how many it made.
long bareLoop(const LinkDriver &driver, const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    const int size = int(data.size());
    BareLink link{driver};
    link.open();
    link.send(0xD0);
    const uint8_t first[5] = {0, 0, 0, 0, bytes[0]};
    link.send(0xD3, first, 5);
    for (int at = 1; at < size; at += 62)
        link.send(0xD4, bytes + at, std::min(62, size - at));
    link.send(0xD1);
    link.close();

    link.open();
    link.sendRange(0xA5, 0, uint32_t(size));
    for (int at = 0; at < size; at += 62)
        link.send(0xA6, bytes + at, std::min(62, size - at));
    link.send(0xA7);
    link.close();
    return link.exchanges;
}

// A chip of 4 MB, so that the large image's exchanges outweigh what a run pays once.
const char kScenario[] = R"({"firmware": {"device": 6}, "latencyUs": 0, "devices": [{"number": 6, "name": "BENCH-4M",
    "family": "target", "sectorKB": 64, "flashKB": 4096, "chipId": "0x22", "manufId": "0x1C", "devId": "0x4F"}]})";

// Program and Verify runs in the download window against the bare loop, of a 512 KB and a 4 MB
// image, `rounds` times; empty when a run failed.
std::optional<Overhead> engineOverhead(const QString &folder, int rounds)
{
    QDir(folder).mkpath(QStringLiteral("."));
    SimulatedBoxEnvironment box(kScenario, memoryFolder());
    box.stopTracing();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + "/settings");

    Session session(QStringLiteral("VarnelBench"), folder + QStringLiteral("/records"));
    LinkDriver &driver = session.driver;
    if (!driver.bind(folder, QStringLiteral(VARNEL_QUELLINK_PATH)))
        return std::nullopt;

    MessageLog &log = session.log;
    log.open(folder + "/Varnel Log.txt");
    struct Silent : Prompter {
        Answer show(const QString &, const QString &, Buttons, Icon) override { return Answer::Ok; }
    } prompter;
    struct NoFiles : FileChooser {
        QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
        QString openFile(const QString &, const QString &, const QString &) override { return {}; }
        QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    } files;
    const OperationGate &gate = session.gate;
    const CurrentDevice &device =
        session.device = {0x0006, 0x0102, QStringLiteral("BENCH-4M"), 64, 4096, 0x22, 0x1C, 0x4F};
    session.box = ConfirmedBox{{device.number, device.version}, device.name};

    // One window for each image, its file in the list.
    struct Image {
        QByteArray data;
        std::unique_ptr<CDownWindow> window;
        QPushButton *program = nullptr;
        QPushButton *verify = nullptr;
    };
    std::array<Image, 2> images;
    for (const Workload workload : {Workload::Small, Workload::Large}) {
        Image &image = images[size_t(workload)];
        const qint64 size = (workload == Workload::Small ? 512 : 4096) * 1024;
        image.data = pattern(size);
        const QString path = folder + QStringLiteral("/image%1k.bin").arg(size / 1024);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(image.data);
        file.close();
        image.window = std::make_unique<CDownWindow>(session, WindowSeams{prompter, files});
        image.window->show();
        image.window->addFiles({path});
        image.program = findControl<QPushButton>(image.window.get(), DownWindowId::Program);
        image.verify = findControl<QPushButton>(image.window.get(), DownWindowId::Verify);
    }
    // Sleeps between the run's display updates instead of spinning beside the worker.
    auto waitForRun = [&] {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!gate.isBusy())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        QCoreApplication::processEvents();
    };
    const Overhead overhead = measureOverhead(
        rounds,
        [&](Workload workload) {
        const Image &image = images[size_t(workload)];
        image.program->click();
        waitForRun();
        image.verify->click();
        waitForRun();
        // The run's log lines are its cost, whenever the log's flusher would write them out.
        log.flush();
        },
        [&](Workload workload) { return bareLoop(driver, images[size_t(workload)].data); });
    // A run that failed early would make the engine look fast.
    bool verified = true;
    for (Image &image : images) {
        const QString master = findControl<QLabel>(image.window.get(), DownWindowId::Master)->text();
        image.window->reject();
        if (master != QStringLiteral("Verify Complete  → OK!")) {
            std::printf("engine.run.failed \"%s\"\n", master.toUtf8().constData());
            verified = false;
        }
    }
    if (!verified)
        return std::nullopt;
    return overhead;
}

void checksumFigures(const QString &folder)
{
    constexpr qint64 kSize = qint64(256) << 20;
    const QByteArray data = pattern(kSize);
    const QString path = folder + "/checksum256m.bin";
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(data);
    }
    checksum::ofFile(path); // into the page cache
    uint32_t fromFile = 0;
    uint32_t inMemory = 0;
    const double fileSeconds = bestTime(5, [&] { fromFile = checksum::ofFile(path).value_or(0); });
    const double memorySeconds = bestTime(5, [&] { inMemory = libdeflate_crc32(0, data.constData(), size_t(kSize)); });
    benchmark::DoNotOptimize(fromFile);
    QFile::remove(path);
    if (fromFile != ~inMemory)
        std::printf("checksum.mismatch %08X %08X\n", fromFile, ~inMemory);
    const double libdeflateGbps = double(kSize) / memorySeconds / 1e9;
    std::printf("checksum.file.gbps %.2f GB/s >=%.2f\n", double(kSize) / fileSeconds / 1e9, 0.8 * libdeflateGbps);
    std::printf("checksum.libdeflate.gbps %.2f GB/s ref\n", libdeflateGbps);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Large files go beside the bench program, in the build folder, not in /tmp.
    QTemporaryDir work(QCoreApplication::applicationDirPath() + "/bench_programming-XXXXXX");
    // VARNEL_BENCH_ENGINE_ROUNDS=n runs only the engine figures, n rounds: for profiling them
    // (valgrind --tool=callgrind) without the checksum part.
    const int engineRounds = qEnvironmentVariableIntValue("VARNEL_BENCH_ENGINE_ROUNDS");
    if (const auto overhead = engineOverhead(work.path() + "/engine", engineRounds > 0 ? engineRounds : 31)) {
        printRatio("engine.program_verify", *overhead);
        printOverhead("engine", *overhead);
    }
    std::fflush(stdout);
    if (engineRounds == 0)
        checksumFigures(work.path());
    return 0;
}
