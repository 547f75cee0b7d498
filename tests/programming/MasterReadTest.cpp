/*
 * Tests the pieces behind a MASTER chip read: the start and length checks against the flash size,
 * the hex text copied from a selection, the read exchange itself over a scripted box, and the
 * loading of compare files. The MasterReadTest fixture queues replies with ScriptedBoxRun's reply
 * or the exported ScriptedBoxQueue, then runs masterReadWorker inside asOperation. Its checks look
 * at the packets sent, the log text, the prompter's messages and the progress percentages the
 * worker reports. ReadDataFilesTest writes its input files into a temporary directory and hands
 * their paths to loadCompareFile.
 */
#include "programming/MasterRead.h"
#include "tests/support/RecordFiles.h"
#include "programming/ReadDataFiles.h"

#include "tests/programming/ScriptedBoxRun.h"

#include <QDir>

#include <algorithm>
#include <vector>

TEST(MasterReadFields, LengthAndRangeAreCheckedAgainstTheFlash)
{
    CurrentDevice device;
    device.flashSizeKB = 128;
    // A zero length is refused before any range check. A 128 KB flash holds 131072 bytes, so
    // 131073 fails the length check, while exactly 131072 passes.
    EXPECT_EQ(masterReadRefusal(0, 0, device), "Read Length has to be over 1");
    EXPECT_EQ(masterReadRefusal(0, 128 * 1024 + 1, device),
              "Read Length is over!\r\nUnder Internal Flash Size = 128[KB]");
    EXPECT_EQ(masterReadRefusal(0, 128 * 1024, device), std::nullopt);
    // 0x1FFF0 + 16 = 0x20000, which ends exactly at the 128 KB limit and is accepted; 17 bytes end
    // one byte past it and are refused.
    EXPECT_EQ(masterReadRefusal(0x1FFF0, 16, device), std::nullopt);
    EXPECT_EQ(masterReadRefusal(0x1FFF0, 17, device),
              "Read Range is over!\r\n0x0001FFF0 + 17 byte ends past the Internal Flash Size = 128[KB]");
    // A start at the top of the 32-bit range with 2 bytes must still be refused as over range, not
    // let through by the sum wrapping around.
    EXPECT_EQ(masterReadRefusal(0xFFFFFFFF, 2, device),
              "Read Range is over!\r\n0xFFFFFFFF + 2 byte ends past the Internal Flash Size = 128[KB]");
}

TEST(MasterReadCopy, SelectedBytesAsHexGroups)
{
    QByteArray data(32, '\0');
    // Each byte is 0xF0 + i, kept to its low byte, so index 0x10 holds 0x00 and index 0x1F holds
    // 0x0F.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(0xF0 + i);
    // The selection runs from its first index to its last index inclusive, and each byte is
    // written as two upper-case hex digits and a space.
    EXPECT_EQ(hexGroupsText(data, 0x10, 0x13), "00 01 02 03 ");
    EXPECT_EQ(hexGroupsText(data, 0, 0), "F0 ");
    // A selection that reaches past the last byte gives no text at all, not the part that exists.
    EXPECT_EQ(hexGroupsText(data, 0x1F, 0x20), "") << "nothing past the data";
    EXPECT_EQ(hexGroupsText(QByteArray(), 0, 0), "");
}

class MasterReadTest : public ScriptedBoxRun {
protected:
    void SetUp() override
    {
        ScriptedBoxRun::SetUp();
        // The read compares the ID reply against these values: chip 0x22, manufacturer 0x1C,
        // device 0x6E. The failure cases below break one of them at a time.
        device.chipId = 0x22;
        device.interFlashManufId = 0x1C;
        device.interFlashDevId = 0x6E;
        device.flashSizeKB = 128;
    }
    void readId(uint8_t masterChip, uint8_t packChip = 0x22)
    {
        // The reply to 0xA0 has length byte 7, the MASTER chip id, then six PACK ids.
        reply({0xA0, 7, masterChip, packChip, packChip, packChip, packChip, packChip, packChip});
    }
    // Reads and gives the ending's code.
    ExchangeResult read(uint32_t start, uint32_t length)
    {
        // The worker writes straight into this buffer, so it is sized to the requested length
        // first.
        destination.assign(length, 0);
        // 0x777 is not a real ending, so if the worker never calls its ending callback the
        // comparison in the test fails.
        ExchangeResult code = ExchangeResult(0x777);
        asOperation([&] {
            masterReadWorker(
                *run, device, start, length, destination.data(), [this](int percent) { progress.push_back(percent); },
                [&code](ExchangeResult ended) { code = ended; });
        });
        // Once the operation has returned, the gate must be free again, whatever the ending was.
        EXPECT_FALSE(gate.isBusy());
        return code;
    }
    bool sentOpcode(uint8_t opcode)
    {
        for (const QByteArray &p : sent())
            if (uint8_t(p[0]) == opcode)
                return true;
        return false;
    }

    CurrentDevice device;
    std::vector<uint8_t> destination;
    std::vector<int> progress;
};

TEST_F(MasterReadTest, ReadsInChunksWithTheBarAtItsThresholds)
{
    readId(0x22, 0x55); // the PACK sockets are not looked at
    reply({0xA1, 7, 0, 0, 0, 0, 0, 0, 0});
    reply({0xA4, 7, 0, 0, 0, 0, 0, 0, 0});
    for (int k = 0; k < 17; ++k) {
        // Sixteen chunks of 62 bytes make 992 bytes, so the seventeenth chunk carries 1024 − 992 =
        // 32 bytes. Byte k*62+i is the low byte of its own offset.
        const int m = k < 16 ? 62 : 1024 - 16 * 62;
        std::vector<uint8_t> chunk{0xAA, uint8_t(m)};
        for (int i = 0; i < m; ++i)
            chunk.push_back(uint8_t(k * 62 + i));
        // Chunk replies carry their own length byte rather than 7, so they are queued raw instead
        // of going through reply.
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(chunk.data(), int(chunk.size()));
    }
    EXPECT_EQ(read(0xA000, 1024), ExchangeResult::Finished);

    // The bar is reported only at these five values, not once for each of the 17 chunks.
    EXPECT_EQ(progress, (std::vector<int>{0, 29, 52, 76, 100}));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(destination[size_t(i)], uint8_t(i)) << i;
    const std::vector<QByteArray> packets = sent();
    const auto request =
        std::find_if(packets.begin(), packets.end(), [](const QByteArray &p) { return uint8_t(p[0]) == 0xA4; });
    ASSERT_NE(request, packets.end());
    // Read Start is opcode 0xA4 with 8 data bytes: the start 0x0000A000, then the length 1024 (00
    // 04 00 00), both little-endian.
    EXPECT_EQ(request->toHex(' '), "a4 08 00 a0 00 00 00 04 00 00");
    // One 0xAA request goes out for each chunk reply.
    EXPECT_EQ(std::count_if(packets.begin(), packets.end(), [](const QByteArray &p) { return uint8_t(p[0]) == 0xAA; }),
              17);
    EXPECT_EQ(uint8_t(packets.back()[0]), 0xA8) << "COMM End closes the read";
    const QByteArray log = logText();
    EXPECT_TRUE(log.contains("☞ Master Chip Read Start = 0xa000\r\n☞ Master Chip Read Length = 1024 [byte]\r\n"));
    EXPECT_TRUE(log.endsWith("\t ▶ COMM End\r\n\t ->  Exit Download!\r\n"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // The worker reports only through its callbacks. The display's buttons and counters stay as
    // they were.
    EXPECT_EQ(display.restored, 0) << "the download window's buttons are not touched";
    EXPECT_TRUE(display.counters.empty());
}

TEST_F(MasterReadTest, AWrongMasterOrAFailedReadEndsWithItsMessage)
{
    // Each case pairs the replies to queue with the one message the read must show before it
    // fails.
    const struct {
        std::vector<std::vector<uint8_t>> replies;
        QString message;
    } cases[] = {
        {{{0xA0, 7, 0x21, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22}}, "Read ID → ERROR!"},
        // 23 bytes: manufacturer and device id pairs follow the chip ids.
        {{{0xA0, 21,   0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x1C, 0x6F, 0x1C,
           0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E}},
         "Internal Flash Device ID → ERROR!"},
        {{{0xA0, 21,   0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x1D, 0x6E, 0x1C,
           0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E}},
         "Internal Flash Manufacturer ID → ERROR!"},
        // Read Enable answered, the start, one short chunk, then a MASTER failure at Read Disable.
        {{{0xA0, 7, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22},
          {0xA1, 7, 0, 0, 0, 0, 0, 0, 0},
          {0xA4, 7, 0, 0, 0, 0, 0, 0, 0},
          {0xAA, 4, 1, 2, 3, 4},
          {0xA2, 7, 1, 0, 0, 0, 0, 0, 0}},
         "Read Master Chip → ERROR!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The scripted box is cleared between cases so that no reply or sent packet from one case
        // carries into the next.
        call<void (*)()>("ScriptedBoxReset")();
        prompter.clear();
        for (const auto &r : c.replies)
            call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(r.data(), int(r.size()));
        // Every failure ends as CommFailed with exactly one message, and COMM End (0xA8) is still
        // the last request sent.
        EXPECT_EQ(read(0, 4), ExchangeResult::CommFailed);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_TRUE(logText().endsWith("\t +  COMM Error!\r\n\t ▶ COMM End\r\n\t ->  Exit Download!\r\n"));
        EXPECT_EQ(uint8_t(sent().back()[0]), 0xA8);
    }
}

TEST_F(MasterReadTest, AMasterRefusingTheReadEndsIt)
{
    readId(0x22);
    reply({0xA1, 7, 0, 0, 0, 0, 0, 0, 0});
    // A status byte of 1 in the Read Start reply refuses the read.
    reply({0xA4, 7, 1, 0, 0, 0, 0, 0, 0}); // the MASTER refuses the start
    EXPECT_EQ(read(0, 4), ExchangeResult::CommFailed);
    EXPECT_FALSE(sentOpcode(0xAA)) << "no chunk is asked for";
    EXPECT_EQ(prompter.texts(), QStringList{"Read Master Chip → ERROR!"}) << "not a silent end";
}

class ReadDataFilesTest : public ::testing::Test {
protected:
    // Writes the bytes into the temporary directory and returns the full path. The open result is
    // not checked.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QTemporaryDir dir;
};

TEST_F(ReadDataFilesTest, CompareFileIsReadWholeOrRefused)
{
    QByteArray data("old");
    QString refusal;
    EXPECT_EQ(loadCompareFile(dir.filePath("absent.bin"), data, refusal), CompareLoadResult::OpenFailed);
    EXPECT_EQ(loadCompareFile(write("two.bin", "ab"), data, refusal), CompareLoadResult::Loaded);
    EXPECT_EQ(data, "ab");

    // Sparse, so it takes no room on disk, but far too large to hold.
    QFile huge(dir.filePath("huge.bin"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize gives a sparse file one byte over kMaxCompareBytes. Loading it fails with ReadFailed,
    // leaves the earlier "ab" in place and sets no refusal text.
    ASSERT_TRUE(huge.resize(kMaxCompareBytes + 1));
    huge.close();
    EXPECT_EQ(loadCompareFile(huge.fileName(), data, refusal), CompareLoadResult::ReadFailed);
    EXPECT_EQ(data, "ab");
    EXPECT_TRUE(refusal.isEmpty());
}

TEST_F(ReadDataFilesTest, RecordCompareFilesGiveTheirFilledImage)
{
    QByteArray data("old");
    QString refusal;
    // Records at 0x4000 ("ab") and 0x4003 ("c") leave 0x4002 empty. The image starts at the lowest
    // address and fills the gap with 0xFF, giving "ab\xFFc". The S9 record ends the file.
    const QByteArray text = recordfiles::srecRecord(1, 0x4000, "ab") + recordfiles::srecRecord(1, 0x4003, "c")
                            + recordfiles::srecRecord(9, 0, {});
    EXPECT_EQ(loadCompareFile(write("app.s19", text), data, refusal), CompareLoadResult::Loaded);
    EXPECT_EQ(data, "ab\xFF"
                    "c");
    const QString broken = write("broken.hex", recordfiles::hexRecord(0, 0, "ab"));
    EXPECT_EQ(loadCompareFile(broken, data, refusal), CompareLoadResult::Refused);
    EXPECT_EQ(refusal, QDir::toNativeSeparators(broken) + ":1: no end record; the file may be cut short");
    EXPECT_EQ(data, "ab\xFF"
                    "c");
}
