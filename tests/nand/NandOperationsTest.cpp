/*
 * Checks each NAND operation end to end against the simulated box. A test sets box() (the NAND and
 * its faults) and often state, then builds a job with job(), which writes the scenario, and runs
 * one operation. It then checks the requests sent since the last mark, the RecordingView's events,
 * messages and restores, and the end of the log. knowInformation puts the same sizes into state
 * and box, so operations that rely on an earlier Refresh see matching values. writeChunks and
 * blockArgs decode the traced requests. Looping tests call resetBox and clear the view, and
 * sometimes state, for each case.
 */
#include "tests/nand/NandFixture.h"

#include "nand/BadBlockText.h"
#include "nand/NandOperations.h"

#include <algorithm>
#include <optional>

using Restore = NandView::Restore;

namespace {
int countOf(const std::vector<uint8_t> &opcodes, uint8_t op)
{
    return int(std::count(opcodes.begin(), opcodes.end(), op));
}

QByteArray fileOf(int size)
{
    // Byte i is (i * 13 + 5) mod 256, giving 5, 18, 31, and so on, so a chunk placed at the wrong
    // offset or in the wrong order shows up in the comparison.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 13 + 5);
    return data;
}

Bytes le32Reply(uint8_t opcode, std::initializer_list<uint32_t> values, const QByteArray &tail = {})
{
    Bytes r{opcode, 0};
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            r.push_back(uint8_t(v >> (8 * i)));
    r.insert(r.end(), tail.begin(), tail.end());
    // The length byte is set last, from what was appended: two values plus the 14-byte "SIMULATED
    // NAND" give 8 + 14 = 22.
    r[1] = uint8_t(r.size() - 2);
    return r;
}

// A block's bytes that differ from block to block and from byte to byte.
Bytes blockPattern(uint32_t block, uint32_t size)
{
    Bytes pattern(size);
    // Byte i of block b is (7b + i) mod 256, so blocks 6 and 7 differ by 7 at every offset.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(block * 7 + i);
    return pattern;
}
} // namespace

class NandOperationsTest : public NandFixture {
protected:
    void knowInformation(int32_t blockSize = 16384, int32_t totalBlocks = 64)
    {
        // State and box get the same sizes, as if a Refresh had already run; the defaults are 64
        // blocks of 16384 bytes.
        state.blockSize = blockSize;
        state.totalBlocks = totalBlocks;
        state.infoKnown = true;
        box().blockSize = uint32_t(blockSize);
        box().totalBlocks = uint32_t(totalBlocks);
    }
    void loadSlot(int k, int size)
    {
        state.fileSlots[k].content = fileOf(size);
        state.fileSlots[k].size = uint32_t(size);
    }
    // Payload sizes of the Write Data requests, in order.
    std::vector<int> writeChunks()
    {
        std::vector<int> sizes;
        // r[1] is the payload length byte of each write request.
        for (const Bytes &r : requests())
            if (r[0] == 0xD1)
                sizes.push_back(r[1]);
        return sizes;
    }
    std::vector<uint32_t> blockArgs(uint8_t op)
    {
        std::vector<uint32_t> out;
        // Only the low three bytes of the little-endian block argument are decoded, which is
        // enough for every block number used here.
        for (const Bytes &r : requests())
            if (r[0] == op)
                out.push_back(uint32_t(r[2]) | uint32_t(r[3]) << 8 | uint32_t(r[4]) << 16);
        return out;
    }
};

TEST_F(NandOperationsTest, RefreshStoresAndShowsTheInformation)
{
    box().blockSize = 16384;
    box().totalBlocks = 2048;
    box().name = "MORWELL NAND";
    box().badBlocks = {4, 9, 11};
    box().fatStartBlock = 40;
    NandJob j = job();
    nandRefresh(j);
    // The firmware query 0xF0 comes before AE, and the three information requests sit between AE
    // and AF.
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0xF0, 0xAE, 0xA0, 0xA1, 0xA5, 0xAF}));
    // "bad:3" reports the count of the three bad blocks; the list itself is not requested.
    EXPECT_EQ(view.events, (QStringList{"info:MORWELL NAND,16384,2048", "bad:3", "fat:40"}));
    EXPECT_TRUE(state.infoKnown);
    EXPECT_TRUE(state.hasBadBlocks);
    EXPECT_EQ(state.fatStartBlock, 40);
    EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoSuccess});
    EXPECT_TRUE(logText().endsWith("Program End\r\n\r\n\t ->  Exit Download!\r\n"));
    EXPECT_FALSE(boxOpen());
}

// Every operation asks the box first: one that now runs other firmware than was checked is
// refused with nothing else sent.
TEST_F(NandOperationsTest, BoxRunningOtherFirmwareRefusesTheOperation)
{
    NandJob j = job();
    // The checked version is 0x0103 while the box answers 0x0102, so the two differ only in
    // version.
    j.box = ConfirmedBox{{0x0002, 0x0103}, QStringLiteral("KV208 NAND")};
    nandRefresh(j);
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0xF0}));
    EXPECT_EQ(view.messages, QStringList{"The box runs other firmware than when it was checked!\r\n\r\n"
                                         "Now: device 0x0002 version 1.02\r\n"
                                         "Checked: KV208 NAND (0x0002) version 1.03\r\n\r\n"
                                         "Nothing else was sent to the box. Check it again with RUN before the "
                                         "next operation."});
    EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoFailure});
    EXPECT_FALSE(state.infoKnown);
    EXPECT_FALSE(boxOpen());
}

TEST_F(NandOperationsTest, FailedRefreshLeavesOnlyRefresh)
{
    // The bad block count goes unanswered: the fourth read, after the box's identity and two
    // requests.
    box().failRead = 4;
    NandJob j = job();
    nandRefresh(j);
    EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoFailure});
    EXPECT_FALSE(state.infoKnown);
    EXPECT_TRUE(logText().endsWith("Count> Process\r\n\t + ReadUSB Error!\r\n\t ->  Exit Download!\r\n"));

    // A wrong reply ends the sequence with NDFL Program End before the report ends.
    resetBox();
    view = RecordingView{};
    // This A0 reply carries 3 payload bytes, too few for the information, so the sequence stops
    // there and closes with AF.
    box().scripted = {{0xAE, {0xAE, 1, 0}}, {0xA0, {0xA0, 3, 0, 0, 0}}};
    // Needed because j was built before the reset and job() is not called again.
    applyBox();
    nandRefresh(j);
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0xF0, 0xAE, 0xA0, 0xAF}));
    EXPECT_TRUE(logText().contains("\t +  COMM Error!\r\n\r\nSTART(\xE2\x98\x86). <NDFL Program End> Process"));
    EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoFailure});
}

TEST_F(NandOperationsTest, ImpossibleCountsFromTheBoxAreCommunicationErrors)
{
    struct Case {
        uint32_t blockSize;
        uint32_t totalBlocks;
        std::optional<uint32_t> badBlockCount;
        QByteArray logLine;
    };
    // Each value is just past what a signed 32-bit field holds: 0x80000000 is 2147483648,
    // 0xFFFFC000 is 4294950912 and 0x80000005 is 2147483653.
    const Case cases[] = {
        {16384,
         0x80000000u,
         {},
         "\tNAND Flash Information out of range: Block Size(16384), Total Block Count(2147483648)\r\n"},
        {0xFFFFC000u,
         64,
         {},
         "\tNAND Flash Information out of range: Block Size(4294950912), Total Block Count(64)\r\n"},
        {16384, 64, 0x80000005u, "\tBad Block Count out of range: 2147483653\r\n"},
    };
    for (const Case &c : cases) {
        // From a fresh state both operations read the information, so both must reject the same
        // replies.
        for (void (*operation)(NandJob &) : {nandRefresh, nandEraseAll}) {
            resetBox();
            view = RecordingView{};
            state = NandState{};
            box().scripted = {{0xA0, le32Reply(0xA0, {c.blockSize, c.totalBlocks}, "SIMULATED NAND")}};
            if (c.badBlockCount)
                box().scripted.push_back({0xA1, le32Reply(0xA1, {*c.badBlockCount})});
            // Measured before the run so that only this run's log lines are searched.
            const qsizetype logBefore = logText().size();
            NandJob j = job();
            operation(j);
            const QByteArray log = logText().mid(logBefore);
            EXPECT_TRUE(log.contains(c.logLine + "\t +  COMM Error!\r\n")) << c.logLine.toStdString();
            EXPECT_EQ(opcodes().back(), 0xAF);
            EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoFailure});
            EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join("|").toStdString();
            // Out-of-range values must not end up stored as wrapped negative numbers.
            EXPECT_GE(state.totalBlocks, 0);
            EXPECT_GE(state.blockSize, 0);
            EXPECT_EQ(state.badBlockCount, 0);
            EXPECT_FALSE(state.hasBadBlocks);
            EXPECT_TRUE(view.events.filter("bad:").isEmpty());
        }
    }
}

TEST_F(NandOperationsTest, UnopenableBoxIsReportedPerOperation)
{
    // The job is built first because job() applies box() and would overwrite the unplugged
    // scenario.
    NandJob j = job();
    unplugBox();
    nandRefresh(j);
    EXPECT_EQ(view.messages, QStringList{"Morwell USB Driver can't be Open! | USB Open Error!"});
    EXPECT_EQ(logText(), QByteArray("Morwell USB Driver can't be Open!\r\n\t +  Error!\r\n\t ->  Exit Download!\r\n"));
    // There are no requests since unplugBox's mark, because the failed open sends nothing.
    EXPECT_TRUE(requests().empty());

    view = RecordingView{};
    nandEraseAll(j);
    EXPECT_EQ(view.messages, QStringList{"Morwell USB Driver can't be Open!"});
    EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
}

TEST_F(NandOperationsTest, ReadBadBlocksAsksForWholeChunksAndTheRest)
{
    for (int count : {30, 31}) {
        resetBox();
        view = RecordingView{};
        knowInformation();
        for (int i = 0; i < count; ++i)
            box().badBlocks.push_back(uint32_t(100 + 3 * i));
        state.badBlockCount = count;
        state.hasBadBlocks = true;
        NandJob j = job();
        nandReadBadBlocks(j);
        // Bad blocks come 15 to a request: 30 is 15 + 15 and 31 is 15 + 15 + 1.
        EXPECT_EQ(countOf(opcodes(), 0xA2), count == 30 ? 2 : 3);
        ASSERT_EQ(view.badList.size(), size_t(count));
        // The blocks are 100, 103, and so on, so the last of 30 is 187.
        EXPECT_EQ(view.badList.back(), 100 + 3 * (count - 1));
        // The list goes only to the view; state keeps none of it.
        EXPECT_TRUE(state.badBlocks.empty());
        EXPECT_EQ(view.restores, QList<Restore>{Restore::AfterBadBlockRead});
    }
}

TEST_F(NandOperationsTest, ReadBadBlocksRefusesWrongChunks)
{
    // The stored count is not read again; the box sends what it has.
    struct Case {
        int stored;
        int held;
        QByteArray logLine;
    };
    // With 17 stored, the second request expects 2, but the box holds 16 and has 1 left. With 16
    // stored, the first request expects 15, but the box holds only 3.
    const Case cases[] = {{17, 16, "Rx Bad Block Count is not 2\t +  COMM Error!\r\n"},
                          {16, 3, "Rx Bad Block Count is not 15\t +  COMM Error!\r\n"}};
    for (const Case &c : cases) {
        resetBox();
        view = RecordingView{};
        knowInformation();
        for (int i = 0; i < c.held; ++i)
            box().badBlocks.push_back(uint32_t(i + 1));
        state.badBlockCount = c.stored;
        state.hasBadBlocks = true;
        NandJob j = job();
        nandReadBadBlocks(j);
        EXPECT_TRUE(logText().contains(c.logLine)) << c.logLine.toStdString();
        EXPECT_EQ(opcodes().back(), 0xAF);
        EXPECT_EQ(view.messages, QStringList{"Rx Bad Block Count is Wrong!"});
        EXPECT_EQ(view.badLists, 0);
    }

    resetBox();
    view = RecordingView{};
    // A state with hasBadBlocks false is refused before any open.
    state.hasBadBlocks = false;
    NandJob j = job();
    nandReadBadBlocks(j);
    EXPECT_EQ(view.messages, QStringList{"There is no Bad Block! | Error!"});
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(view.restores, QList<Restore>{Restore::AfterBadBlockRead});
}

TEST_F(NandOperationsTest, DownloadChunksEveryFileAndWritesTheFat)
{
    struct Case {
        int blockSize;
        int fileSize;
        std::vector<int> chunks;
        std::vector<uint32_t> blocks;
    };
    // 16385 bytes in 16384-byte blocks: 264 × 62 + 16 fill block 3, then 1 byte goes to block 4.
    std::vector<int> twoBlocks(264, 62);
    twoBlocks.push_back(16);
    twoBlocks.push_back(1);
    // Write pieces never cross a block, so with 100-byte blocks 130 bytes go as 62 + 38 into block
    // 3 and 30 into block 4. A file that ends exactly on a 62-byte piece gets a trailing empty
    // write: 124 bytes give 62, 62, 0.
    const Case cases[] = {
        {16384, 124, {62, 62, 0}, {3}}, {16384, 63, {62, 1}, {3}},        {16384, 16385, twoBlocks, {3, 4}},
        {124, 124, {62, 62, 0}, {3}},   {100, 130, {62, 38, 30}, {3, 4}},
    };
    for (const Case &c : cases) {
        resetBox();
        view = RecordingView{};
        knowInformation(c.blockSize);
        loadSlot(0, c.fileSize);
        NandInputs in;
        in.fileChecked = {true, false, false};
        in.fileStartBlock = {3, 0, 0};
        in.fatChecked = true;
        in.fatStartBlock = 26;
        NandJob j = job(in);
        nandDownload(j);
        EXPECT_EQ(writeChunks(), c.chunks) << c.fileSize;
        EXPECT_EQ(blockArgs(0xC0), c.blocks);
        EXPECT_EQ(blockArgs(0xD0), c.blocks);
        QByteArray written;
        for (uint32_t b : c.blocks) {
            // These reads happen after the request checks, so their traffic does not affect those
            // results.
            const Bytes content = blockContent(b);
            written.append(reinterpret_cast<const char *>(content.data()), qsizetype(content.size()));
        }
        // Only the file's length is compared, since a block read back can hold more bytes than the
        // file.
        EXPECT_EQ(written.left(c.fileSize), fileOf(c.fileSize));
        EXPECT_EQ(fatStartBlock(), 26u);
        EXPECT_EQ(view.lastProgress, 100);
        EXPECT_EQ(view.messages, QStringList{"File1 Download\r\nFAT Start Block Number Write\r\nComplete!"});
        // The FAT start block 26 shows as <0x1a> in the status text.
        EXPECT_EQ(view.events.filter("status:"),
                  (QStringList{"status:NAND Flash Block Erasing~, for File1", "status:File1 Downloading~",
                               "status:FAT Start Block Number <0x1a> Writing"}));
        EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
    }
}

TEST_F(NandOperationsTest, DownloadRefusesOverlapsBeforeErasingTheLaterFile)
{
    struct Case {
        std::array<bool, 3> checked;
        std::array<int, 3> starts;
        std::array<int, 3> blocks;
        QString message;
        std::vector<uint32_t> erased;
    };
    const QString over21 = "Start Block Number of File2 is wrong!\r\n(overlap with File1)";
    // With block size 1024 and slots of blocks × 1024 bytes, each file fills exactly its block
    // count; File1 at 10 with 10 blocks covers 10 to 19.
    const Case cases[] = {
        // File2 starts on File1's last block.
        {{true, true, false}, {10, 19, 0}, {10, 3, 0}, over21, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        // File2's last block lies inside File1.
        {{true, true, false}, {10, 5, 0}, {10, 6, 0}, over21, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        // File2 wholly before File1 does not overlap it.
        {{true, true, false}, {10, 5, 0}, {10, 3, 0}, {}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5, 6, 7}},
        // File2 spans all of File1.
        {{true, true, false}, {10, 5, 0}, {2, 20, 0}, over21, {10, 11}},
        {{true, true, true},
         {0, 4, 5},
         {2, 2, 1},
         "Start Block Number of File3 is wrong!\r\n(overlap with File2)",
         {0, 1, 4, 5}},
        {{true, false, true},
         {0, 0, 1},
         {2, 0, 1},
         "Start Block Number of File3 is wrong!\r\n(overlap with File1)",
         {0, 1}},
        // Only File2 takes part: nothing to overlap.
        {{false, true, false}, {10, 12, 0}, {10, 2, 0}, {}, {12, 13}},
    };
    for (const Case &c : cases) {
        resetBox();
        view = RecordingView{};
        knowInformation(1024);
        NandInputs in;
        in.fileChecked = c.checked;
        in.fileStartBlock = c.starts;
        for (int k = 0; k < 3; ++k)
            loadSlot(k, c.blocks[k] * 1024);
        NandJob j = job(in);
        nandDownload(j);
        // Earlier files are erased before the overlap is found, so the erased list shows how far
        // the download got. In the fifth case that is File1's 0 and 1 and File2's 4 and 5, and
        // then File3 at 5 is refused.
        EXPECT_EQ(blockArgs(0xC0), c.erased) << c.message.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(view.messages.value(0).endsWith("File2 Download\r\nComplete!"));
        } else {
            EXPECT_EQ(view.messages, QStringList{c.message});
            // A refusal still ends the session through the NDFL Program End step.
            EXPECT_TRUE(
                logText().endsWith("\t +  COMM Error!\r\n\r\nSTART(\xE2\x98\x86). <NDFL Program End> "
                                   "Process\r\nEND(\xE2\x98\x86). <NDFL Program End\r\n\r\n\t ->  Exit Download!\r\n"));
        }
    }
}

TEST_F(NandOperationsTest, DownloadStopsAtABadBlockAndAsksForAnotherStart)
{
    const QString file1Done = "File1 Download\r\n";
    const QString stopped2 =
        "File2 Download stopped: Block Number <12> is Bad Block!\r\nChoose another Down Start Block for File2.";
    struct Case {
        std::vector<SimulatedNand::Scripted> scripted;
        std::vector<uint32_t> badBlocks;
        std::array<bool, 3> checked;
        QString message;
        int badBlock;
    };
    // In the first case File2 starts at 10 and holds 3000 bytes, so it takes blocks 10, 11 and 12,
    // and bad block 12 is met while erasing. File1 at 2 holds 100 bytes in one block.
    const Case cases[] = {
        // Met while erasing File2's blocks, after File1 is in.
        {{}, {12}, {true, true, false}, file1Done + stopped2, 12},
        // Met when selecting File1's block for writing.
        {{{0xAE, {0xAE, 1, 0}}, {0xC0, {0xC0, 1, 0}}, {0xD0, {0xD0, 1, 0xFE}}},
         {},
         {true, false, false},
         "File1 Download stopped: Block Number <2> is Bad Block!\r\nChoose another Down Start Block for File1.",
         2},
    };
    for (const Case &c : cases) {
        resetBox();
        view = RecordingView{};
        knowInformation(1024);
        // A scripted D0 reply with status 0xFE instead of 0 counts as a bad block, here at File1's
        // start block 2.
        box().scripted = c.scripted;
        box().badBlocks = c.badBlocks;
        loadSlot(0, 100);
        loadSlot(1, 3000);
        NandInputs in;
        in.fileChecked = c.checked;
        in.fileStartBlock = {2, 10, 0};
        in.fatChecked = true;
        const qsizetype logBefore = logText().size();
        NandJob j = job(in);
        nandDownload(j);
        EXPECT_EQ(view.messages, QStringList{c.message});
        // The expected status names File2 when it was checked, otherwise File1, together with the
        // case's bad block.
        EXPECT_EQ(view.events.filter("status:").last(),
                  QStringLiteral("status:File%1 Download stopped at Bad Block <%2>")
                      .arg(c.checked[1] ? 2 : 1)
                      .arg(c.badBlock));
        // Nothing is written past the bad block, into other blocks or as the FAT start block.
        const std::vector<uint8_t> sent = opcodes();
        // No D2 is sent, even though fatChecked is set.
        EXPECT_EQ(countOf(sent, 0xD2), 0);
        // In both cases only File1's block 2 was ever selected for writing.
        EXPECT_EQ(blockArgs(0xD0), std::vector<uint32_t>{2});
        EXPECT_TRUE(logText().mid(logBefore).endsWith(
            QStringLiteral(
                "Process\r\n\t => Block Number <%1> is Bad Block!\r\n\t +  Error!\r\n\t ->  Exit Download!\r\n")
                .arg(c.badBlock)
                .toLatin1()));
        EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
    }
}

TEST_F(NandOperationsTest, DownloadWithoutABlockSizeIsRefused)
{
    // state is left untouched, so its block size is still unknown.
    loadSlot(0, 100);
    NandInputs in;
    in.fileChecked = {true, false, false};
    NandJob j = job(in);
    nandDownload(j);
    EXPECT_EQ(view.messages, QStringList{"NAND Flash Block Size is unknown!\r\nPress Refresh first."});
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
}

TEST_F(NandOperationsTest, FatStartBlockAloneNeedsNoBlockSize)
{
    NandInputs in;
    in.fatChecked = true;
    in.fatStartBlock = 300;
    NandJob j = job(in);
    nandDownload(j);
    // With no file checked, only the FAT start block write goes between AE and AF.
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0xF0, 0xAE, 0xD2, 0xAF}));
    EXPECT_EQ(fatStartBlock(), 300u);
    EXPECT_EQ(view.messages, QStringList{"FAT Start Block Number Write\r\nComplete!"});
    EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
}

TEST_F(NandOperationsTest, EraseRangeChecksItsFieldsFirst)
{
    knowInformation(16384, 64);
    struct Case {
        int first;
        int last;
        QString message;
    };
    // With 64 blocks the last valid block number is 63.
    const Case cases[] = {
        {10, 9, "Erase End Block Number is smaller than Erase Start Block Number!"},
        {10, 64, "Erase End Block Number is Over!\r\n( Maximum 63 )"},
    };
    for (const Case &c : cases) {
        view = RecordingView{};
        NandInputs in;
        in.eraseFirst = c.first;
        in.eraseLast = c.last;
        NandJob j = job(in);
        nandEraseRange(j);
        EXPECT_EQ(view.messages, QStringList{c.message});
        EXPECT_EQ(opens(), 0);
        EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
    }
    view = RecordingView{};
    NandInputs in;
    in.eraseFirst = 61;
    in.eraseLast = 63;
    NandJob j = job(in);
    nandEraseRange(j);
    // The top of the range, 63, is accepted and erased.
    EXPECT_EQ(blockArgs(0xC0), (std::vector<uint32_t>{61, 62, 63}));
    // Each block is reported on its own status line after the view is reset.
    EXPECT_EQ(view.events, (QStringList{"reset", "status:NAND Flash Block Erase ~", "status:No.<61> Block Erased",
                                        "status:No.<62> Block Erased", "status:No.<63> Block Erased",
                                        "status:NAND Flash Block Erase Complete!", "message:Erase Complete!"}));
    EXPECT_EQ(view.lastProgress, 100);
}

TEST_F(NandOperationsTest, EraseSkipsBadBlocksAndNamesThemAtTheEnd)
{
    // Erase All reads the information itself; the range erase goes from 3 to 9.
    struct Case {
        void (*operation)(NandJob &);
        std::vector<uint32_t> erased;
        QString status;
        QString message;
    };
    // Erase All sends C0 to all 16 blocks, bad ones included. The box's reports for 5, 7 and 8 are
    // skipped rather than treated as errors, and named as runs at the end.
    const Case cases[] = {
        {nandEraseAll,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         "status:NAND Flash Erase All Complete! (3 bad blocks skipped)",
         "Erase All Complete!\r\n\r\nBad blocks skipped: 5, 7-8"},
        {nandEraseRange,
         {3, 4, 5, 6, 7, 8, 9},
         "status:NAND Flash Block Erase Complete! (3 bad blocks skipped)",
         "Erase Complete!\r\n\r\nBad blocks skipped: 5, 7-8"},
    };
    for (const Case &c : cases) {
        resetBox();
        view = RecordingView{};
        state = NandState{};
        box().totalBlocks = 16;
        box().badBlocks = {5, 7, 8};
        // Only the range erase needs the information known beforehand; Erase All reads it from the
        // fresh state.
        if (c.operation == nandEraseRange)
            knowInformation(16384, 16);
        NandInputs in;
        in.eraseFirst = 3;
        in.eraseLast = 9;
        const qsizetype logBefore = logText().size();
        NandJob j = job(in);
        c.operation(j);
        EXPECT_EQ(blockArgs(0xC0), c.erased);
        EXPECT_EQ(opcodes().back(), 0xAF);
        EXPECT_EQ(view.lastProgress, 100);
        EXPECT_TRUE(view.events.contains("status:No.<7> Bad Block Skipped"));
        EXPECT_EQ(view.events.filter("status:").last(), c.status);
        EXPECT_EQ(view.messages, QStringList{c.message});
        const QByteArray log = logText().mid(logBefore);
        for (const char *line :
             {"Process\r\n\t => Block Number <5> is Bad Block!\r\n",
              "Process\r\n\t => Block Number <8> is Bad Block!\r\n", "\tBad blocks skipped: 5, 7-8\r\n"})
            EXPECT_TRUE(log.contains(line)) << line;
        // Skipped bad blocks add no error lines to the log.
        EXPECT_FALSE(log.contains("Error!"));
        EXPECT_TRUE(log.endsWith("Program End\r\n\r\n\t ->  Exit Download!\r\n"));
        EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
    }
}

TEST_F(NandOperationsTest, ManySkippedBadBlocksAreCountedInTheMessageAndAllLogged)
{
    knowInformation(16384, 2000);
    // All 1000 odd blocks from 1 to 1999 are bad.
    for (uint32_t b = 1; b < 2000; b += 2)
        box().badBlocks.push_back(b);
    NandInputs in;
    in.eraseLast = 1999;
    NandJob j = job(in);
    nandEraseRange(j);
    ASSERT_EQ(view.messages.size(), 1);
    // The message lists 20 blocks and counts the remaining 980, while the log below lists all
    // 1000.
    EXPECT_EQ(view.messages[0],
              "Erase Complete!\r\n\r\nBad blocks skipped: 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, "
              "31, 33, 35, 37, 39 and 980 more");
    QStringList all;
    for (uint32_t b : box().badBlocks)
        all << QString::number(b);
    EXPECT_TRUE(logText().contains(("\tBad blocks skipped: " + all.join(", ") + "\r\n").toLatin1()));
}

TEST(BadBlockText, NamesRunsOfNeighbours)
{
    struct Case {
        std::vector<int32_t> blocks;
        int maxRuns;
        QString text;
    };
    // maxRuns 0 sets no limit. With 2, the runs 1-3 and 7 are shown, and "2 more" counts the two
    // blocks 9 and 10 left out. The last case sits at the top of the int32 range.
    const Case cases[] = {
        {{5, 1021}, 0, "5, 1021"},
        {{1, 2, 3, 7, 9, 10}, 0, "1-3, 7, 9-10"},
        {{1, 2, 3, 7, 9, 10}, 2, "1-3, 7 and 2 more"},
        {{2147483646, 2147483647}, 0, "2147483646-2147483647"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(blockListText(c.blocks, c.maxRuns), c.text);
}

TEST_F(NandOperationsTest, EraseAllReadsBackTheCountsWhenDone)
{
    knowInformation(16384, 8);
    box().fatStartBlock = 2;
    NandJob j = job();
    nandEraseAll(j);
    // Eight blocks give eight C0 requests. With the information already known no A0 is sent, and
    // the counts are read back with A1 and A5.
    EXPECT_EQ(opcodes(),
              (std::vector<uint8_t>{0xF0, 0xAE, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xA1, 0xA5, 0xAF}));
    EXPECT_EQ(view.events.mid(view.events.size() - 5),
              (QStringList{"status:No.<7> Block Erased", "bad:0", "fat:2", "status:NAND Flash Erase All Complete!",
                           "message:Erase All Complete!"}));

    // A failed information step hands back only Refresh.
    resetBox();
    view = RecordingView{};
    // The first ten reads answer F0, AE and the eight C0 requests, so the eleventh is A1.
    box().failRead = 11; // the bad block count after the identity and eight erases
    // j is reused, so the new scenario has to be applied here.
    applyBox();
    nandEraseAll(j);
    EXPECT_EQ(view.restores, QList<Restore>{Restore::InfoFailure});
}

TEST_F(NandOperationsTest, ReadBlocksHandsTheBlocksToTheView)
{
    knowInformation(16384, 64);
    // writeBlock marks the trace, so its own traffic is not counted below.
    writeBlock(6, blockPattern(6, 16384));
    writeBlock(7, blockPattern(7, 16384));
    NandInputs in;
    in.readFirst = 6;
    in.readCount = 2;
    NandJob j = job(in);
    nandReadBlocks(j);
    // Each 16384-byte block comes back in 265 reads: 264 of 62 bytes and one of 16.
    EXPECT_EQ(countOf(opcodes(), 0xA4), 2 * 265);
    ASSERT_EQ(view.readViews, 1);
    const Bytes six = blockContent(6), seven = blockContent(7);
    ASSERT_EQ(six.size(), 16384u);
    ASSERT_EQ(seven.size(), 16384u);
    QByteArray expected(reinterpret_cast<const char *>(six.data()), 16384);
    expected.append(reinterpret_cast<const char *>(seven.data()), 16384);
    EXPECT_EQ(view.readViewData, expected);
    EXPECT_EQ(view.events.last(), "status:Block Reading Count <1>");
    // Both buffers are released once the view has the data.
    EXPECT_FALSE(state.nandReadData);
    EXPECT_FALSE(state.blockBuffer);
    EXPECT_TRUE(logText().endsWith("Program End\r\n\r\n\t ->  Exit Download!\r\n"));
}

TEST_F(NandOperationsTest, ReadBlocksRefusals)
{
    struct Case {
        int32_t blockSize;
        int32_t totalBlocks;
        int first;
        int count;
        QString message;
    };
    // Only the sizes in state change per case. The last case asks for 0x40000000 × 99999, about
    // 1.07 × 10^14 bytes.
    const Case cases[] = {
        {16384, 64, 0, 0, "Read Block Count has to be over 0!"},
        {16384, 64, 64, 1, "Read Start Block Number is over!"},
        {16384, 64, 60, 5, "Read Block Count is over!"},
        // About 10^14 bytes: refused before the box is opened.
        {0x40000000, 99999, 0, 99999, "Not enough memory to read 99999 blocks of 1073741824 bytes!"},
    };
    for (const Case &c : cases) {
        view = RecordingView{};
        state.blockSize = c.blockSize;
        state.totalBlocks = c.totalBlocks;
        NandInputs in;
        in.readFirst = c.first;
        in.readCount = c.count;
        NandJob j = job(in);
        nandReadBlocks(j);
        EXPECT_EQ(view.messages, QStringList{c.message});
        EXPECT_EQ(opens(), 0);
        EXPECT_EQ(view.readViews, 0);
        EXPECT_EQ(view.restores, QList<Restore>{Restore::Full});
    }
}

TEST_F(NandOperationsTest, ShortBlockIsAReadSizeError)
{
    knowInformation(124, 64);
    Bytes full{0xA4, 62}, short61{0xA4, 61};
    // full is 2 + 62 bytes with a zero payload and short61 is 2 + 61, so the 124-byte block reads
    // 62 + 61 = 123 bytes.
    full.resize(64);
    short61.resize(63);
    box().scripted = {{0xAE, {0xAE, 1, 0}}, {0xA3, {0xA3, 1, 0}}, {0xA4, full}, {0xA4, short61}};
    NandInputs in;
    in.readFirst = 3;
    in.readCount = 1;
    NandJob j = job(in);
    nandReadBlocks(j);
    const QString text = "Block Number <3>: Read Block Size Error, Block Size(124) \u2260 Read Size(123)";
    EXPECT_EQ(view.messages, QStringList{text});
    EXPECT_TRUE(logText().contains((text + "\r\n\t +  COMM Error!\r\n").toUtf8()));
    EXPECT_EQ(view.readViews, 0);
}
