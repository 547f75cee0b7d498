// The NAND commands and operations over replies a box could send: a few operations in a row
// on one NAND state, as the window runs them. Each input runs twice, with different bytes
// behind every reply: both runs must show, log and send the same.
#include "nand/NandOperations.h"
#include "tests/fuzz/ReplyBox.h"
#include "tests/fuzz/Transcript.h"

#include <QTemporaryDir>

#include <array>

namespace {
constexpr int kOperations = 6;

struct Settings {
    NandInputs inputs;
    int32_t blockSize = 0;
    int32_t totalBlocks = 0;
    int32_t badBlockCount = 0;
    bool infoKnown = false;
    std::array<QByteArray, 3> files;
    std::array<int, 3> operations{};
};

class RecordingView : public NandView {
public:
    RecordingView(Transcript &transcript, const NandState &state) : transcript_(transcript), state_(state) {}

    void setStatus(const QString &text) override { transcript_.add(QStringLiteral("status ") + text); }
    void resetProgress() override { transcript_.add(QStringLiteral("progress reset")); }
    void setProgress(int percent) override
    {
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        transcript_.add(QStringLiteral("progress %1").arg(percent));
    }
    void showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks) override
    {
        FUZZ_CHECK(blockSize >= 0 && totalBlocks >= 0);
        transcript_.add(QStringLiteral("information %1 %2 %3").arg(deviceName).arg(blockSize).arg(totalBlocks));
    }
    void showBadBlockCount(int32_t count) override
    {
        FUZZ_CHECK(count >= 0);
        transcript_.add(QStringLiteral("bad block count %1").arg(count));
    }
    void showFatStartBlock(int32_t block) override { transcript_.add(QStringLiteral("FAT start %1").arg(block)); }
    void message(const QString &text, const QString &caption) override
    {
        transcript_.add(QStringLiteral("box [%1] %2").arg(caption, text));
    }
    void openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size) override
    {
        FUZZ_CHECK(data && size == int64_t(state_.blockSize) * readCount);
        transcript_.text += QByteArray(reinterpret_cast<const char *>(data.get()), qsizetype(size));
    }
    void openBadBlockList(int32_t count, const std::vector<int32_t> &blocks) override
    {
        FUZZ_CHECK(count >= 0 && blocks.size() == size_t(count));
        for (int32_t block : blocks)
            transcript_.add(QStringLiteral("bad block %1").arg(block));
    }
    void restoreControls(Restore kind) override { transcript_.add(QStringLiteral("restore %1").arg(int(kind))); }

    int readCount = 0;

private:
    Transcript &transcript_;
    const NandState &state_;
};

QByteArray runOnce(const Settings &settings, const QByteArray &script, uint8_t fill)
{
    static LinkDriver driver;
    if (!driver.isBound())
        FUZZ_CHECK(driver.bind(QString(), QStringLiteral(REPLY_BOX_PATH)));
    replybox::load(script, fill, true);

    Transcript transcript;
    RunLog log;
    const Exchange exchange(driver, log.log);
    NandState state;
    state.blockSize = settings.blockSize;
    state.totalBlocks = settings.totalBlocks;
    state.badBlockCount = settings.badBlockCount;
    state.hasBadBlocks = settings.badBlockCount > 0;
    state.infoKnown = settings.infoKnown;
    for (int k = 0; k < 3; ++k) {
        state.fileSlots[k].name = QStringLiteral("file%1.bin").arg(k + 1);
        state.fileSlots[k].content = settings.files[k];
        state.fileSlots[k].size = uint32_t(settings.files[k].size());
    }
    RecordingView view(transcript, state);
    // Every operation keeps its record, as in the program.
    static const QTemporaryDir recordsFolder;
    static RecordKeeper records(recordsFolder.path());
    NandJob job{exchange, state, view, settings.inputs, {}, ConfirmedBox{}, records};
    view.readCount = job.inputs.readCount;

    for (int operation : settings.operations) {
        switch (operation) {
        case 0: nandRefresh(job); break;
        case 1: nandReadBadBlocks(job); break;
        case 2: nandDownload(job); break;
        case 3: nandEraseRange(job); break;
        case 4: nandEraseAll(job); break;
        default:
            // The read buffers are as large as the box's block size says; a box claiming
            // gigabyte blocks would only test the allocator here.
            if (int64_t(state.blockSize) * job.inputs.readCount <= (1 << 20))
                nandReadBlocks(job);
            break;
        }
        FUZZ_CHECK(state.blockSize >= 0 && state.totalBlocks >= 0 && state.badBlockCount >= 0);
        // Read buffers and bad block numbers live only during their operation.
        FUZZ_CHECK(!state.nandReadData && !state.blockBuffer && state.badBlocks.empty());
    }
    return transcript.text + log.text() + replybox::requests();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    Settings s;
    for (int &operation : s.operations)
        operation = in.u8() % kOperations;
    const uint8_t flags = in.u8();
    s.inputs.fileChecked = {bool(flags & 1), bool(flags & 2), bool(flags & 4)};
    s.inputs.fatChecked = flags & 8;
    s.infoKnown = flags & 16;
    for (int &start : s.inputs.fileStartBlock)
        start = in.u8() % 24;
    s.inputs.fatStartBlock = in.u8();
    s.inputs.eraseFirst = in.u8() % 24;
    s.inputs.eraseLast = in.u8() % 24;
    s.inputs.readFirst = in.u8() % 24;
    s.inputs.readCount = in.u8() % 4;
    // What the window knew from an earlier Refresh; small, so one input can answer a run.
    s.blockSize = in.u8();
    s.totalBlocks = in.u8() % 32;
    s.badBlockCount = in.u8() % 40;
    for (QByteArray &file : s.files) {
        file = QByteArray(in.u8(), '\0');
        for (qsizetype i = 0; i < file.size(); ++i)
            file[i] = char(i * 13 + 1);
    }
    const QByteArray script = in.rest();
    checkSameRuns(runOnce(s, script, 0x00), runOnce(s, script, 0xA5));
    return 0;
}
