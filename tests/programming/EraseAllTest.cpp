/*
 * Runs the Erase All worker against a scripted box and checks the Sector Erase requests it sends,
 * the progress bar, the step lines, the texts shown, the log and the time report. Each test sets
 * the device's sector and flash sizes, then calls erase(). erase() runs the worker as an operation
 * and then checks that the gate is free and the display was restored once.
 */
#include "programming/EraseAll.h"

#include "tests/programming/ScriptedBoxRun.h"

namespace {
// The addresses of the Sector Erase requests, in order.
std::vector<uint32_t> erasedAddresses(const std::vector<QByteArray> &packets)
{
    // Keeps the packets whose first byte is 0xC1 and reads bytes 2 to 5 of each as a little-endian
    // address: bytes 00 0C 00 00 give 0x0C00. Each such packet is read as holding at least six
    // bytes.
    std::vector<uint32_t> out;
    for (const QByteArray &p : packets)
        if (uint8_t(p[0]) == 0xC1)
            out.push_back(uint32_t(uint8_t(p[2])) | uint32_t(uint8_t(p[3])) << 8 | uint32_t(uint8_t(p[4])) << 16
                          | uint32_t(uint8_t(p[5])) << 24);
    return out;
}
} // namespace

class EraseAllTest : public ScriptedBoxRun {
protected:
    void SetUp() override
    {
        ScriptedBoxRun::SetUp();
        device.name = "ORIOLE-64K";
        // The run reads its time from now, so a test moves the clock by setting now, as
        // ReportsTheTimeTaken does from a step-line hook.
        run->clock = [this] { return now; };
        // As the Erase All button leaves it: the run is not counted.
        run->options.checkProgram = 0;
    }
    void erase()
    {
        // Every erase ends with both checks: the gate no longer busy and the display restored
        // exactly once.
        asOperation([&] { eraseAllWorker(*run, device); });
        EXPECT_FALSE(gate.isBusy());
        EXPECT_EQ(display.restored, 1);
    }

    CurrentDevice device;
    qint64 now = 1000;
};

TEST_F(EraseAllTest, ErasesEverySectorWithTheBarAtItsThresholds)
{
    const struct {
        uint32_t sectorKB, flashKB;
        std::vector<int> bar;
        QString lastStep;
    } cases[] = {
        {4, 64, {0, 25, 50, 75, 100}, "Sector[15] Erased"},
        {1, 3, {0, 33, 66, 100}, "Sector[02] Erased"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flashKB);
        // Resets the scripted box and the display so each case counts only its own packets, bar
        // values and lines; the log is not reset, so the checks after the loop see both cases.
        call<void (*)()>("ScriptedBoxReset")();
        display = RecordingDisplay();
        device.sectorSizeKB = c.sectorKB;
        device.flashSizeKB = c.flashKB;
        erase();
        // 64 KB in 4 KB sectors gives 16 sectors, the last at 15 × 4 × 1024 = 0xF000; 3 KB in 1 KB
        // sectors gives 3, the last at 0x800.
        const uint32_t count = c.flashKB / c.sectorKB;
        const std::vector<uint32_t> addresses = erasedAddresses(sent());
        ASSERT_EQ(addresses.size(), count);
        EXPECT_EQ(addresses.back(), (count - 1) * c.sectorKB * 1024);
        // The bar moves only at its thresholds, not at every sector: quarters for 16 sectors,
        // thirds rounded down to 33 and 66 for 3.
        EXPECT_EQ(display.total, c.bar);
        EXPECT_EQ(display.stepLines.last(), c.lastStep);
        EXPECT_EQ(display.masterTexts.mid(0, 2), (QStringList{"Read ID  → OK!", "Flash Erasing~"}));
        EXPECT_EQ(display.texts[6], "Flash Erase All Complete  → OK!");
    }
    const QByteArray log = logText();
    // This line comes from the first case, whose 16 sectors stay in the log.
    EXPECT_TRUE(log.contains("☞ Total Erase Sector Count = 16\r\n"));
    EXPECT_TRUE(log.contains("\t\tSector[15] erased!\r\n\t ▶ COMM End\r\n"));
    // Follows from checkProgram = 0 in SetUp.
    EXPECT_TRUE(display.counters.empty()) << "erasing never counts";
    EXPECT_EQ(tally.counts(), TallyCounts{});
}

TEST_F(EraseAllTest, ReportsTheTimeTaken)
{
    device.sectorSizeKB = 1;
    device.flashSizeKB = 2;
    erase();
    EXPECT_EQ(prompter.texts(), QStringList{"Erase All Complete!\r\nErase All Time < 1 sec\r\n"});
    EXPECT_TRUE(logText().endsWith("\r\nErase All Time < 1 sec\r\n\t ->  Exit Download!\r\n"));

    prompter.clear();
    display = RecordingDisplay();
    // The clock reads 1000 when the run starts and the first step line moves it to 1005, so the
    // end comes 5 seconds later; in the first run the clock never moved, and 0 seconds is shown as
    // < 1 sec.
    display.onStepLine = [this](const QString &) { now = 1005; };
    now = 1000;
    erase();
    EXPECT_EQ(prompter.texts(), QStringList{"Erase All Complete!\r\nErase All Time = 5 sec\r\n"});
    EXPECT_TRUE(logText().endsWith("\r\nErase All Time = 5 sec\r\n\t ->  Exit Download!\r\n"));
}

TEST_F(EraseAllTest, AFailingPackIsLeftBehind)
{
    device.sectorSizeKB = 1;
    device.flashSizeKB = 2;
    reply({0xA0, 7, 0, 0, 0, 0, 0, 0, 0});
    reply({0xC0, 7, 0, 0, 0, 1, 0, 0, 0}); // PACK-3 refuses the first sector
    erase();
    EXPECT_EQ(display.texts[3], "Flash Erase All  → ERROR!");
    EXPECT_EQ(display.colours[3], colours::kFailed);
    // The other slots still complete, and the prompt reports completion though one pack failed.
    EXPECT_EQ(display.texts[2], "Flash Erase All Complete  → OK!");
    EXPECT_EQ(prompter.texts(), QStringList{"Erase All Complete!\r\nErase All Time < 1 sec\r\n"});
}
