/*
 * Drives FirmwareLoader::load through an Exchange over a LinkDriver and checks the requests it
 * sends, the log text, the prompter boxes and what a RecordingDisplay received. FirmwareLoading
 * binds the driver to a simulated box set up by JSON scenarios, and the box's recorded requests
 * show how the image is cut into write and verify pieces. FirmwareVerify binds it to a scripted
 * box library instead, and queues that box's replies one by one before each load. Each load opens
 * a fresh Exchange and loader on the fixture's driver, log and display.
 */
#include "shell/FirmwareLoader.h"
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "tests/support/LogText.h"
#include "tests/support/ScriptedPrompter.h"
#include "shell/LoaderDisplay.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
// Keeps every status line, the last counter text and the last progress range and position, so a
// case can check where a load ended.
struct RecordingDisplay : LoaderDisplay {
    QStringList statuses;
    QString counter;
    int maximum = -1;
    int position = -1;
    void setStatus(const QString &text) override { statuses << text; }
    void setCounter(const char *phase, int bytes, int size) override
    {
        counter = QString::asprintf("%s: %d/%d[byte]", phase, bytes, size);
    }
    // A new range restarts the position at 0, so a position equal to the maximum means every step
    // of that range was reported.
    void setProgressRange(int max) override { maximum = max, position = 0; }
    void setProgress(int pos) override { position = pos; }
};

// Byte i is 0x10 + i % 200, so values run from 0x10 to 0xD7 and are never zero. A zero-filled
// read-back therefore always differs, and the first bytes log as 10 11 12.
QByteArray imageOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(0x10 + i % 200);
    return bytes;
}
} // namespace

// Loading against the simulated box: how the image is cut into requests.
class FirmwareLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.bind({}, SimulatedBoxEnvironment::driverPath()));
        log.open(dir.filePath("Varnel Log.txt"));
    }
    void TearDown() override { driver.close(); }

    void setScenario(const QByteArray &json) { ASSERT_TRUE(box.setScenario(json)); }
    QByteArray logText() { return ::logText(log, dir.filePath("Varnel Log.txt")); }

    // Each request's opcode and length byte, as hex text.
    QList<QByteArray> requests()
    {
        QList<QByteArray> out;
        // Keeps the first five characters, e.g. "f4 20" for a write whose length byte is 0x20.
        for (const QString &request : box.requests())
            out << request.left(5).toLatin1();
        return out;
    }

    // Zero latency keeps the large cases quick, and the box's 512 KB of flash holds even the
    // 0x20001-byte image.
    SimulatedBoxEnvironment box{R"({"latencyUs": 0, "boxFlash": {"sizeKB": 512}})"};
    // The simulated box also serves as the folder that holds the log and trace files.
    const SimulatedBoxEnvironment &dir = box;
    LinkDriver driver;
    MessageLog log;
    ScriptedPrompter prompter;
    RecordingDisplay display;
};

TEST_F(FirmwareLoading, PiecesErasedSectorsAndProgressFollowTheSize)
{
    struct Case {
        int size;
        const char *eraseCount;
        int writes;
        const char *lastWrite;
        int verifies;
        const char *lastVerify;
    };
    // Writes go out in 32-byte pieces and verifies read 62 bytes at a time. 100 bytes give three
    // full writes, then one of 4 (0x04), and reads of 62 and 38. 124 bytes end on a 28-byte write
    // (0x1c). 0x20000 bytes take 0x1000 full writes and 2115 reads, since 62 × 2114 = 131068
    // leaves 4 bytes. One more byte adds a 1-byte write and a second erased sector.
    const Case cases[] = {
        {100, "\t Sector Erase Count = 0x1\r\n", 4, "f4 04", 2, "f5 01"},
        {96, "\t Sector Erase Count = 0x1\r\n", 3, "f4 20", 2, "f5 01"},
        {124, "\t Sector Erase Count = 0x1\r\n", 4, "f4 1c", 2, "f5 01"},
        {0x20000, "\t Sector Erase Count = 0x1\r\n", 0x1000, "f4 20", 2115, "f5 01"},
        {0x20001, "\t Sector Erase Count = 0x2\r\n", 0x1001, "f4 01", 2115, "f5 01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // Each case starts with no trace file, a reopened log and a blank display, so its checks
        // see only this load.
        QFile::remove(dir.filePath("trace.txt"));
        log.open(dir.filePath("Varnel Log.txt"));
        display = {};
        Exchange exchange(driver, log);
        ASSERT_TRUE(exchange.open());
        FirmwareLoader loader(exchange, prompter, "Varnel", display);
        ASSERT_TRUE(loader.load(imageOf(c.size)));
        log.flush();
        QFile text(dir.filePath("Varnel Log.txt"));
        text.open(QIODevice::ReadOnly);
        EXPECT_TRUE(text.readAll().contains(c.eraseCount));
        const QList<QByteArray> sent = requests();
        // Full pieces are counted by their "f4 20" prefix, plus one for a shorter last piece; for
        // 100 bytes that is 3 + 1 = 4.
        EXPECT_EQ(sent.count("f4 20") + (QByteArray(c.lastWrite) == "f4 20" ? 0 : 1), c.writes);
        // Every request from the first verify on is a verify, so the distance from it to the end
        // is the verify count.
        const qsizetype firstVerify = sent.indexOf("f5 01");
        EXPECT_EQ(sent.size() - firstVerify, c.verifies);
        // The request just before the first verify is the final write, so verifying begins only
        // after all writing ends.
        EXPECT_EQ(sent[firstVerify - 1], QByteArray(c.lastWrite));
        // The progress range counts verify pieces, and the position ends on that count.
        EXPECT_EQ(display.maximum, c.verifies);
        EXPECT_EQ(display.position, c.verifies);
        EXPECT_EQ(display.counter, QString("Verify: %1/%1[byte]").arg(c.size));
        EXPECT_EQ(display.statuses.last(), " Execute Binary File Loading Complete!");
        EXPECT_TRUE(prompter.shown().isEmpty());
    }
}

// A reply that stops before the byte a step reads fails that step as a read failure, however
// the zero-filled rest of the buffer would have read.
TEST_F(FirmwareLoading, ReplyShorterThanWhatAStepReadsIsAReadFailure)
{
    struct Case {
        const char *opcode;
        int size;
        const char *step;
    };
    // Each size stops one byte before the byte its step reads. The F2 reply carries two ID bytes
    // after its length byte, and the others carry a status byte after theirs.
    const Case cases[] = {
        {"0xF1", 2, "Update Start"},
        {"0xF2", 3, "Flash ID Read"},
        {"0xF3", 2, "Flash Erase"},
        {"0xF4", 2, "Flash Write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        // Replaces the box's scenario with one that cuts replies to the given opcode down to the
        // given size.
        setScenario(QString(R"({"latencyUs": 0, "faults": {"shortReplies": [{"opcode": "%1", "size": %2}]}})")
                        .arg(c.opcode)
                        .arg(c.size)
                        .toUtf8());
        QFile::remove(dir.filePath("trace.txt"));
        log.open(dir.filePath("Varnel Log.txt"));
        prompter.clear();
        display = {};
        Exchange exchange(driver, log);
        ASSERT_TRUE(exchange.open());
        FirmwareLoader loader(exchange, prompter, "Varnel", display);
        EXPECT_FALSE(loader.load(imageOf(100)));
        EXPECT_EQ(prompter.texts(), QStringList{"ReadUSB Error!"});
        EXPECT_TRUE(logText().endsWith(QByteArray("ReadUSB Error! <") + c.step + ">\r\n")) << logText().toStdString();
        // The short reply's request is the last one, sent once.
        const QByteArray opcode = QByteArray(c.opcode).mid(2).toLower();
        const QList<QByteArray> sent = requests();
        EXPECT_EQ(sent.last().left(2), opcode);
        // The failing request is not retried, and for Flash Write it is the first piece, so its
        // opcode appears exactly once.
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const QByteArray &r) { return r.startsWith(opcode); }),
                  1);
        EXPECT_EQ(display.statuses.last(), " Execute Binary File Loading Error!");
    }
}

// Against a box whose replies the test scripts: read-back differences.
class FirmwareVerify : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Binds the driver to the temporary folder and the scripted box library. The same library
        // is then loaded here to reach its control entry points.
        ASSERT_TRUE(driver.bind(dir.path(), SCRIPTED_BOX_PATH));
        box.setFileName(SCRIPTED_BOX_PATH);
        ASSERT_TRUE(box.load());
        // Clears any replies left from an earlier test before new ones are queued.
        reinterpret_cast<void (*)()>(box.resolve("ScriptedBoxReset"))();
        log.open(dir.filePath("Varnel Log.txt"));
    }
    // Queues one reply for the box to return to the next request; replies come back in the order
    // they were queued.
    void reply(const QByteArray &bytes)
    {
        reinterpret_cast<void (*)(const uint8_t *, int)>(box.resolve("ScriptedBoxQueue"))(
            reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    }
    // Update Start, Flash ID Read, Flash Erase and `writes` pieces all accepted.
    void acceptUpToVerify(int writes)
    {
        // Each reply is the opcode, a length byte and the payload; a zero status byte accepts the
        // step.
        reply(QByteArray("\xf1\x01\x00", 3));
        // The Flash ID reply carries 0x41 0x26, which the loader logs as 0x2641.
        reply(QByteArray("\xf2\x02\x41\x26", 4));
        reply(QByteArray("\xf3\x01\x00", 3));
        for (int i = 0; i < writes; ++i)
            reply(QByteArray("\xf4\x01\x00", 3));
    }
    QByteArray logText()
    {
        log.flush();
        QFile f(dir.filePath("Varnel Log.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    bool load(const QByteArray &image)
    {
        Exchange exchange(driver, log);
        exchange.open();
        FirmwareLoader loader(exchange, prompter, "Varnel", display);
        return loader.load(image);
    }

    QTemporaryDir dir;
    LinkDriver driver;
    QLibrary box;
    MessageLog log;
    ScriptedPrompter prompter;
    RecordingDisplay display;
};

TEST_F(FirmwareVerify, DifferenceInAFullPieceDumpsTheHeader)
{
    const QByteArray image = imageOf(100);
    acceptUpToVerify(4);
    // Header f5 3e claims 62 bytes, all zero, so the first piece at address 0 differs. A
    // difference in a full piece also dumps the received header.
    reply(QByteArray("\xf5\x3e", 2) + QByteArray(62, '\x00'));
    EXPECT_FALSE(load(image));
    EXPECT_EQ(prompter.texts(), QStringList{"Verify Error!"});
    const QByteArray text = logText();
    EXPECT_TRUE(text.contains("Error! <Flash Verify>\r\n\t Address = 0x0\r\n☞ Tx Data:\r\n10 11 12 "));
    EXPECT_TRUE(text.contains("\r\n\r\n☞ Rx Header:\r\nf5 3e \r\n☞ Rx Data:\r\n00 00 "));
    EXPECT_EQ(display.statuses.last(), " Execute Binary File Loading Error!");
}

TEST_F(FirmwareVerify, DifferenceInTheLastPieceIsMarkedLastWithoutHeader)
{
    const QByteArray image = imageOf(100);
    acceptUpToVerify(4);
    // The first piece matches. The second carries 0x26 = 38 bytes, and its last byte 0xff differs
    // from image byte 99 (0x73).
    reply(QByteArray("\xf5\x3e", 2) + image.left(62));
    reply(QByteArray("\xf5\x26", 2) + image.mid(62, 37) + "\xff");
    EXPECT_FALSE(load(image));
    const QByteArray text = logText();
    EXPECT_TRUE(text.contains("Verify Error!\r\n\t Address = 0x3e <- last\r\n☞ Tx Data:\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n\r\n☞ Rx Data:\r\n"));
    EXPECT_FALSE(text.contains("Rx Header"));
    // The counter stays at the first piece's 62 bytes, because the failing piece is not counted.
    EXPECT_EQ(display.counter, "Verify: 62/100[byte]");
}

TEST_F(FirmwareVerify, FlashIdStatusIsNeverLookedAtAndARefusedWriteNamesItsAddress)
{
    reply(QByteArray("\xf1\x01\x00", 3));
    reply(QByteArray("\xf2\x02\x41\x26", 4));
    reply(QByteArray("\xf3\x01\x00", 3));
    reply(QByteArray("\xf4\x01\x00", 3));
    // Byte 2 of the Flash ID reply is 0x41, nonzero, yet the load goes on. The second write's
    // status 5 stops it, and the log names that piece's address, 0x20.
    reply(QByteArray("\xf4\x01\x05", 3));
    EXPECT_FALSE(load(imageOf(100)));
    EXPECT_EQ(prompter.texts(), QStringList{"State Error!"});
    const QByteArray text = logText();
    EXPECT_TRUE(text.contains("\tBoard's Flash ID = 0x2641\r\n"));
    EXPECT_TRUE(text.endsWith("State Error! <Flash Write>\r\n\t rx state = 0x5\r\n\t Address = 0x20\r\n"));
    // Only the first 32-byte piece was counted as written.
    EXPECT_EQ(display.counter, "Write: 32/100[byte]");
}

// A reply that carries fewer bytes than the piece never passes, even when the buffer's
// leftovers would match.
TEST_F(FirmwareVerify, ShortReadBackIsAVerifyError)
{
    const QByteArray image = imageOf(124);
    acceptUpToVerify(4);
    reply(QByteArray("\xf5\x3e", 2) + image.left(62));
    // The header claims 0x3e bytes but only 30 follow, so the second piece, at address 0x3e,
    // fails.
    reply(QByteArray("\xf5\x3e", 2) + image.mid(62, 30));
    EXPECT_FALSE(load(image));
    EXPECT_EQ(prompter.texts(), QStringList{"Verify Error!"});
    EXPECT_TRUE(logText().contains("Error! <Flash Verify>\r\n\t Address = 0x3e\r\n"));
}
