// Download and Read Block through the real NAND operations against the box simulator at zero
// latency, each compared with a bare loop of the same exchanges. The loop writes the same log
// lines, as plain texts, since every NAND command must log them; it checks nothing and shows
// nothing.
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/Exchange.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "nand/NandOperations.h"

#include "bench/support/Overhead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
constexpr int kBlockSize = 16384;
constexpr int kFileSize = 4 * 1024 * 1024;
constexpr int kReadBlocks = 256;
constexpr int kFirstBlock = 100;
constexpr int kRounds = 15;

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

struct Timing {
    double operation = 1e30;
    double loop = 1e30;
};

double seconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of several rounds, the two variants taking turns so a busy machine slows both alike.
Timing compare(const std::function<void()> &operation, const std::function<void()> &loop)
{
    Timing t;
    for (int i = 0; i < kRounds; ++i) {
        t.operation = std::min(t.operation, seconds(operation));
        t.loop = std::min(t.loop, seconds(loop));
    }
    return t;
}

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

void bareDownload(const Exchange &exchange, const QByteArray &content)
{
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
}

void bareRead(const Exchange &exchange, QByteArray &out)
{
    exchange.open();
    exchangeOnce(exchange, CommandPacket(0xAE), STEP("NDFL Program Start"));
    // A fresh destination each time, as the operation has.
    out = QByteArray(qsizetype(kReadBlocks) * kBlockSize, Qt::Uninitialized);
    for (int b = 0; b < kReadBlocks; ++b) {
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
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SimulatedBoxEnvironment dir(
        R"({"firmware": {"device": 2}, "latencyUs": 0, "nand": {"blockSize": 16384, "totalBlocks": 2048}})");
    dir.stopTracing();

    const QString dist = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist");
    LinkDriver driver;
    if (!driver.bind(dist, QDir(dist).filePath(LinkDriver::libraryFileName()))) {
        std::fprintf(stderr, "bench_nand: can't bind %s\n", qPrintable(driver.lookedFor()));
        return 1;
    }
    MessageLog log;
    log.open(dir.filePath("Varnel Log.txt"));
    const Exchange exchange(driver, log);

    NandState state;
    state.blockSize = kBlockSize;
    state.totalBlocks = 2048;
    state.infoKnown = true;
    QByteArray content(kFileSize, Qt::Uninitialized);
    for (int i = 0; i < kFileSize; ++i)
        content[i] = char(i * 31 + (i >> 14));
    state.fileSlots[0].content = content;
    state.fileSlots[0].size = kFileSize;
    SilentView view;

    // What the simulated box runs: the operations confirm it first.
    const ConfirmedBox kv208Nand{{0x0002, 0x0102}, QStringLiteral("KV208 NAND")};
    NandInputs download;
    download.fileChecked = {true, false, false};
    download.fileStartBlock = {kFirstBlock, 0, 0};
    NandInputs read;
    read.readFirst = kFirstBlock;
    read.readCount = kReadBlocks;

    long downloadExchanges = 0;
    const Timing downloadTime = compare(
        [&] {
        NandJob job{exchange, state, view, download, {}, kv208Nand};
        nandDownload(job);
        },
        [&] {
        loopExchanges = 0;
        bareDownload(exchange, content);
        downloadExchanges = loopExchanges;
    });
    QByteArray readBack;
    const Timing readTime = compare(
        [&] {
        NandJob job{exchange, state, view, read, {}, kv208Nand};
        nandReadBlocks(job);
        },
        [&] {
        loopExchanges = 0;
        bareRead(exchange, readBack);
    });
    const long readExchanges = loopExchanges;
    if (readBack != content) {
        std::fprintf(stderr, "bench_nand: the blocks read back differ from the download\n");
        return 1;
    }
    std::printf("nand.download.ratio %.2f x <=1.10\n", downloadTime.operation / downloadTime.loop);
    std::printf("nand.read_block.ratio %.2f x <=1.10\n", readTime.operation / readTime.loop);
    printOverheadPerExchange("nand.download", downloadTime.operation, downloadTime.loop, downloadExchanges);
    printOverheadPerExchange("nand.read_block", readTime.operation, readTime.loop, readExchanges);
    std::fprintf(stderr, "download %.3f s (loop %.3f s), read %.3f s (loop %.3f s)\n", downloadTime.operation,
                 downloadTime.loop, readTime.operation, readTime.loop);
    return 0;
}
