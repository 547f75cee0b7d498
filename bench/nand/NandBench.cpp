// Download and Read Block through the real NAND operations against the box simulator at zero
// latency, each compared with a bare loop of the same exchanges. The loop writes the same log
// lines, as plain texts, since every NAND command must log them; it checks nothing and shows
// nothing.
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/Exchange.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "nand/NandOperations.h"

#include "bench/support/MemoryFolder.h"
#include "bench/support/Overhead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kBlockSize = 16384;
constexpr int kFileSize = 4 * 1024 * 1024;
constexpr int kReadBlocks = 256;
constexpr int kFirstBlock = 100;
constexpr int kRounds = 31;

class SilentView : public NandView {
public:
    void setStatus(const QString &) override {}
    void resetProgress() override {}
    void setProgress(int) override {}
    void showInformation(const QString &, int32_t, int32_t) override {}
    void showBadBlockCount(int32_t) override {}
    void showFatStartBlock(int32_t) override {}
    void message(const QString &, const QString &) override {}
    void openBlockReadView(std::shared_ptr<const uint8_t[]>, int64_t) override {}
    void openBadBlockList(int32_t, const std::vector<int32_t> &) override {}
    void restoreControls(Restore) override {}
};

// Exchanges the bare loops made, counted so that the overhead per exchange can be told.
long loopExchanges = 0;

// One exchange between the step's two log banners.
ReplyPacket exchangeOnce(const Exchange &exchange, const CommandPacket &request, const char *start, const char *end)
{
    ReplyPacket reply;
    exchange.log().print("%s", start);
    exchange.sendRequest(request);
    exchange.readReply(reply);
    exchange.log().print("%s", end);
    ++loopExchanges;
    return reply;
}

#define STEP(name) "\r\nSTART(\xE2\x98\x86). <" name "> Process\r\n", "END(\xE2\x98\x86). <" name "> Process\r\n\r\n"

CommandPacket blockRequest(uint8_t opcode, uint32_t block)
{
    CommandPacket p(opcode);
    p.add32(block);
    return p;
}

long bareDownload(const Exchange &exchange, const QByteArray &content)
{
    loopExchanges = 0;
    exchange.open();
    exchangeOnce(exchange, CommandPacket(0xAE), STEP("NDFL Program Start"));
    const int blocks = content.size() / kBlockSize;
    for (int b = 0; b < blocks; ++b)
        exchangeOnce(exchange, blockRequest(0xC0, uint32_t(kFirstBlock + b)), STEP("Erase Block"));
    const auto *data = reinterpret_cast<const uint8_t *>(content.constData());
    for (int b = 0; b < blocks; ++b) {
        exchangeOnce(exchange, blockRequest(0xD0, uint32_t(kFirstBlock + b)), STEP("Write Block Number"));
        for (int offset = 0; offset < kBlockSize; offset += 62) {
            CommandPacket p(0xD1);
            p.addBytes(data + b * kBlockSize + offset, std::min(62, kBlockSize - offset));
            exchangeOnce(exchange, p, STEP("Write Data"));
        }
    }
    exchangeOnce(exchange, CommandPacket(0xAF), STEP("NDFL Program End"));
    exchange.close();
    return loopExchanges;
}

long bareRead(const Exchange &exchange, int blocks, QByteArray &out)
{
    loopExchanges = 0;
    exchange.open();
    exchangeOnce(exchange, CommandPacket(0xAE), STEP("NDFL Program Start"));
    // A fresh destination each time, as the operation has.
    out = QByteArray(qsizetype(blocks) * kBlockSize, Qt::Uninitialized);
    for (int b = 0; b < blocks; ++b) {
        exchangeOnce(exchange, blockRequest(0xA3, uint32_t(kFirstBlock + b)), STEP("Read Block Number"));
        int got = 0;
        for (int i = 0; i < (kBlockSize + 61) / 62; ++i) {
            const ReplyPacket reply = exchangeOnce(exchange, CommandPacket(0xA4), STEP("Read Data"));
            std::memcpy(out.data() + qsizetype(b) * kBlockSize + got, reply.bytes + 2, reply.length());
            got += reply.length();
        }
    }
    exchangeOnce(exchange, CommandPacket(0xAF), STEP("NDFL Program End"));
    exchange.close();
    return loopExchanges;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SimulatedBoxEnvironment dir(
        R"({"firmware": {"device": 2}, "latencyUs": 0, "nand": {"blockSize": 16384, "totalBlocks": 2048}})",
        memoryFolder());
    dir.stopTracing();

    const QString dist = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist");
    LinkDriver driver;
    if (!driver.bind(dist, QDir(dist).filePath(LinkDriver::libraryFileName()))) {
        std::fprintf(stderr, "bench_nand: can't bind %s\n", qPrintable(driver.lookedFor()));
        return 1;
    }
    // The log grows by hundreds of MB over the rounds: on disk, not beside the box in memory.
    const QTemporaryDir logFolder;
    MessageLog log;
    log.open(logFolder.filePath(QStringLiteral("Varnel Log.txt")));
    const Exchange exchange(driver, log);

    NandState state;
    state.blockSize = kBlockSize;
    state.totalBlocks = 2048;
    state.infoKnown = true;
    QByteArray content(kFileSize, Qt::Uninitialized);
    for (int i = 0; i < kFileSize; ++i)
        content[i] = char(i * 31 + (i >> 14));
    SilentView view;

    // What the simulated box runs: the operations confirm it first.
    const ConfirmedBox kv208Nand{{0x0002, 0x0102}, QStringLiteral("KV208 NAND")};
    // Every operation keeps its record, as in the program.
    RecordKeeper records(logFolder.path() + QStringLiteral("/records"));
    NandInputs download;
    download.fileChecked = {true, false, false};
    download.fileStartBlock = {kFirstBlock, 0, 0};
    NandInputs read;
    read.readFirst = kFirstBlock;

    // The whole file and block range, and a quarter of them for the per-exchange slope. Each side
    // writes out its own log lines, so that the log's flusher doesn't bill one for the other's.
    const std::array<QByteArray, 2> files{content.left(kFileSize / 4), content};
    const std::array<int, 2> readBlocks{kReadBlocks / 4, kReadBlocks};
    const Overhead downloadOverhead = measureOverhead(
        kRounds,
        [&](Workload workload) {
        state.fileSlots[0].content = files[size_t(workload)];
        state.fileSlots[0].size = uint32_t(files[size_t(workload)].size());
        NandJob job{exchange, state, view, download, {}, kv208Nand, records};
        nandDownload(job);
        log.flush();
        },
        [&](Workload workload) {
        const long exchanges = bareDownload(exchange, files[size_t(workload)]);
        log.flush();
        return exchanges;
    });
    QByteArray readBack;
    const Overhead readOverhead = measureOverhead(
        kRounds,
        [&](Workload workload) {
        read.readCount = readBlocks[size_t(workload)];
        NandJob job{exchange, state, view, read, {}, kv208Nand, records};
        nandReadBlocks(job);
        log.flush();
        },
        [&](Workload workload) {
        const long exchanges = bareRead(exchange, readBlocks[size_t(workload)], readBack);
        log.flush();
        return exchanges;
    });
    // Each round reads the whole range last.
    if (readBack != content) {
        std::fprintf(stderr, "bench_nand: the blocks read back differ from the download\n");
        return 1;
    }
    printRatio("nand.download", downloadOverhead);
    printRatio("nand.read_block", readOverhead);
    printOverhead("nand.download", downloadOverhead);
    printOverhead("nand.read_block", readOverhead);
    std::fprintf(stderr, "download %.3f s (loop %.3f s), read %.3f s (loop %.3f s)\n",
                 downloadOverhead.operationSeconds, downloadOverhead.loopSeconds, readOverhead.operationSeconds,
                 readOverhead.loopSeconds);
    return 0;
}
