/*
 * Tests the simulated box's firmware-management opcodes through the shared fixture. They cover the
 * built-in firmware report; an update as start, erase, writes of up to 32 bytes and read-backs of
 * up to 62; refusal of steps out of order or too large; flash that can only clear bits; and state
 * that lasts across closes and fresh library loads. Each reply is compared byte for byte as
 * opcode, length byte and payload.
 */
#include "tests/box-simulator/SimulatorFixture.h"

#include <QFile>

namespace {
// firmwareImage puts the device and version, low byte first, in these four bytes, and a loaded box
// reports exactly them through 0xF0.
Bytes header(const QByteArray &image)
{
    return Bytes(image.begin(), image.begin() + 4);
}
} // namespace

TEST_F(SimulatorTest, NewBoxRunsTheOriole128kFirmwareVersion102)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
}

TEST_F(SimulatorTest, HundredByteImageIsAcceptedOnItsWireAndReportedAfterwards)
{
    const QByteArray image = firmwareImage(0x0006, 0x0102, 100);
    const auto *data = reinterpret_cast<const uint8_t *>(image.constData());
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF1)), Bytes({0xF1, 1, 0}));
    EXPECT_EQ(exchange(request(0xF2)), Bytes({0xF2, 2, 0x41, 0x26}));
    EXPECT_EQ(exchange(request(0xF3, u32(1))), Bytes({0xF3, 1, 0}));
    // Erased and not yet read back: the box has no firmware to report.
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A 100-byte image goes as three 32-byte pieces at 0, 32 and 64, then the last 4 bytes.
    for (int offset : {0, 32, 64})
        EXPECT_EQ(exchange(request(0xF4, Bytes(data + offset, data + offset + 32))), Bytes({0xF4, 1, 0}));
    EXPECT_EQ(exchange(request(0xF4, Bytes(data + 96, data + 100))), Bytes({0xF4, 1, 0}));
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0xFF, 0xFF, 0xFF, 0xFF})) << "half-loaded";
    // Reads back 0x3E = 62 bytes, then 0x26 = 38, so 62 + 38 = 100 covers the image.
    EXPECT_EQ(exchange(request(0xF5, {0x3E})), join({{0xF5, 0x3E}, Bytes(data, data + 62)}));
    EXPECT_EQ(exchange(request(0xF5, {0x26})), join({{0xF5, 0x26}, Bytes(data + 62, data + 100)}));
    // Only once it has been read back does 0xF0 report the new header; after the writes alone it
    // still showed 0xFF.
    EXPECT_EQ(exchange(request(0xF0)), join({{0xF0, 4}, header(image)}));
    driver().close();

    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), join({{0xF0, 4}, header(image)}));
}

TEST_F(SimulatorTest, UpdateStepsOutOfOrderOrTooLargeAreRefused)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF3, u32(1))), Bytes({0xF3, 1, 1})) << "erase before Update Start";
    EXPECT_EQ(exchange(request(0xF4, {1, 2})), Bytes({0xF4, 1, 1})) << "write before Update Start";
    EXPECT_EQ(exchange(request(0xF1)), Bytes({0xF1, 1, 0}));
    // Erase counts are in 128 KiB units (see loadFirmware), so 8 make the 1 MB flash and 9 are too
    // many.
    EXPECT_EQ(exchange(request(0xF3, u32(9))), Bytes({0xF3, 1, 1})) << "more than the 1 MB flash";
    EXPECT_EQ(exchange(request(0xF4, Bytes(33, 0))).at(2), 0xFF) << "a write piece holds at most 32 bytes";
    // A read-back asks for 1 to 62 bytes, so both 0 and 63 are refused with 0xFF.
    EXPECT_EQ(exchange(request(0xF5, {0})).at(2), 0xFF);
    EXPECT_EQ(exchange(request(0xF5, {63})).at(2), 0xFF);
}

TEST_F(SimulatorTest, UnerasedFirmwareFlashKeepsTheAndOfOldAndNewBytes)
{
    ASSERT_TRUE(open());
    exchange(request(0xF1));
    exchange(request(0xF3, u32(1)));
    exchange(request(0xF4, {0x0F, 0x00, 0xF0, 0x01}));
    exchange(request(0xF5, {4}));
    // A second load without erasing: the flash can only clear bits.
    exchange(request(0xF1));
    exchange(request(0xF4, {0xF1, 0x00, 0x0F, 0x01}));
    // Each byte is old AND new: 0x0F&0xF1 = 0x01, 0x00&0x00 = 0x00, 0xF0&0x0F = 0x00, 0x01&0x01 =
    // 0x01.
    EXPECT_EQ(exchange(request(0xF5, {4})), Bytes({0xF5, 4, 0x01, 0x00, 0x00, 0x01}));
}

TEST_F(SimulatorTest, InterruptedUpdateLeavesABoxThatReportsFfffAndRunsNoFamily)
{
    ASSERT_TRUE(open());
    exchange(request(0xF1));
    exchange(request(0xF3, u32(1)));
    exchange(request(0xF4, {0x05, 0x00, 0x03, 0x01}));
    // Closing during the update, after a write but before a read-back, leaves the firmware
    // unloaded.
    driver().close();

    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(exchange(request(0xA0)), Bytes({0xA0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SimulatorTest, BoxStateLastsAcrossLoadsOfTheLibrary)
{
    const QByteArray image = firmwareImage(0x0001, 0x0100, 300);
    ASSERT_TRUE(loadFirmware(driver(), image));
    ASSERT_TRUE(open());
    // 0xD0 begins programming and 0xD3 writes 0x5A at address 0x100 to the chips.
    exchange(request(0xD0));
    exchange(request(0xD3, join({u32(0x100), {0x5A}})));
    // Not written per exchange: the chips reach the disk when the run ends.
    EXPECT_FALSE(QFile::exists(statePath("socket-0.bin")));
    // The 0xA8 reply ends the run, and only then does socket-0.bin appear.
    EXPECT_EQ(exchange(request(0xA8)), Bytes({0xA8, 7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(QFile::exists(statePath("socket-0.bin")));
    driver().close();

    // A separate copy of the library reads the saved state from disk. Its close comes first so
    // that openDevice starts from nothing.
    const LinkDriver &second = freshLoad();
    second.close();
    ASSERT_TRUE(second.openDevice(21));
    EXPECT_EQ(exchange(second, request(0xF0)), join({{0xF0, 4}, header(image)}));
    exchange(second, request(0xA1));
    // Reads 2 bytes from 0x100: the programmed 0x5A, then an unwritten 0xFF.
    EXPECT_EQ(exchange(second, request(0xA4, join({u32(0x100), u32(2)}))), Bytes({0xA4, 1, 0}));
    EXPECT_EQ(exchange(second, request(0xAA)), Bytes({0xAA, 2, 0x5A, 0xFF}));
}
