/*
 * Drives the simulated box, running its default target, through the request sequences for
 * programming, verify, checksum, blank check, erase and read, and checks the replies. Most replies
 * echo the opcode, give a length of 7, then one status byte per socket: 0 when the socket
 * finished, 1 when it refused or found a mismatch. statuses builds that shape. programAt wraps the
 * write sequence so later tests can seed flash before checking what verify, blank check and read
 * see. The scenario test swaps in another device and socket set, taken up after useNewState and a
 * fresh open.
 */
#include "tests/box-simulator/SimulatorFixture.h"

#include <QFile>

namespace {
// Seven zero statuses, one per socket, each reporting done.
const Bytes kAllDone{0, 0, 0, 0, 0, 0, 0};

// Builds a status reply: the echoed opcode, a length of 7, then the per-socket bytes; perSocket
// must hold exactly seven for that length to match.
Bytes statuses(uint8_t opcode, const Bytes &perSocket)
{
    return join({{opcode, 7}, perSocket});
}
} // namespace

// The default box runs ORIOLE-128K: 16 KB sectors, 128 KB flash, good chips in all sockets.
class TargetFamilyTest : public SimulatorTest {
protected:
    // Writes data at address with the write sequence: 0xD0, then 0xD3 carrying the address and the
    // first byte, then the rest in 0xD4 packets of at most 62 bytes, then 0xD1. Replies are not
    // checked. data must not be empty, since front() is read. Example: 124 bytes go as 1 byte in
    // 0xD3, then 62 and 61 bytes in two 0xD4 packets.
    void programAt(uint32_t address, const Bytes &data)
    {
        exchange(request(0xD0));
        exchange(request(0xD3, join({u32(address), {data.front()}})));
        for (size_t offset = 1; offset < data.size(); offset += 62) {
            const size_t end = std::min(data.size(), offset + 62);
            exchange(request(0xD4, Bytes(data.begin() + long(offset), data.begin() + long(end))));
        }
        exchange(request(0xD1));
    }
};

TEST_F(TargetFamilyTest, ReadIdCarriesInternalFlashIdsOnlyForDevicesThatHaveThem)
{
    ASSERT_TRUE(open());
    // The default reply is 21 bytes long: seven chip IDs, then seven two-byte internal flash ID
    // pairs, one per socket.
    EXPECT_EQ(exchange(request(0xA0)), Bytes({0xA0, 21,   0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x1C, 0x6E, 0x1C,
                                              0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E, 0x1C, 0x6E}));

    // Device 1 with socket 2 absent and socket 3 reporting chip 0x11; a new state folder and a
    // reopen make the simulator take it up.
    writeScenario(R"({"firmware": {"device": 1, "version": 256},
                      "sockets": [{}, {"present": false}, {"chipId": "0x11"}]})");
    box_.useNewState();
    ASSERT_TRUE(open());
    // Only seven chip IDs come back: 0xFF where the socket is empty, 0x11 where the scenario set
    // it.
    EXPECT_EQ(exchange(request(0xA0)), Bytes({0xA0, 7, 0xAC, 0xFF, 0x11, 0xAC, 0xAC, 0xAC, 0xAC}));
    EXPECT_EQ(exchange(request(0xD0)), statuses(0xD0, {0, 0xFF, 0, 0, 0, 0, 0}))
        << "an empty socket never answers done";
}

TEST_F(TargetFamilyTest, ProgrammedDataVerifiesAndEachSocketReturnsItsFileChecksum)
{
    ASSERT_TRUE(open());
    const Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(exchange(request(0xD0)), statuses(0xD0, kAllDone));
    // The first byte goes with the address in 0xD3 and the other eight follow in one 0xD4, as
    // programAt does.
    EXPECT_EQ(exchange(request(0xD3, join({u32(0x4000), {'1'}}))), statuses(0xD3, kAllDone));
    EXPECT_EQ(exchange(request(0xD4, Bytes(digits.begin() + 1, digits.end()))), statuses(0xD4, kAllDone));
    EXPECT_EQ(exchange(request(0xD1)), statuses(0xD1, kAllDone));

    // 0xA5 announces a 9-byte verify at 0x4000; the 0xA6 data that follows is compared against
    // flash.
    EXPECT_EQ(exchange(request(0xA5, join({u32(0x4000), u32(9)}))), statuses(0xA5, kAllDone));
    EXPECT_EQ(exchange(request(0xA6, digits)), statuses(0xA6, kAllDone));
    const Bytes sum = u32(0x340BC6D9);
    // 0xA7 answers 28 bytes: one 4-byte checksum per socket, all equal since every socket was
    // programmed alike.
    EXPECT_EQ(exchange(request(0xA7)), join({{0xA7, 28}, sum, sum, sum, sum, sum, sum, sum}));

    EXPECT_EQ(exchange(request(0xA5, join({u32(0x4000), u32(9)}))), statuses(0xA5, kAllDone));
    // Only the last byte differs, and every socket reports 1.
    EXPECT_EQ(exchange(request(0xA6, {'1', '2', '3', '4', '5', '6', '7', '8', '0'})), statuses(0xA6, Bytes(7, 1)));
    EXPECT_EQ(exchange(request(0xA6, {'1'})), statuses(0xA6, Bytes(7, 1))) << "past the announced length";
}

TEST_F(TargetFamilyTest, ProgrammingOverUnerasedBytesLeavesTheAndUntilTheSectorIsErased)
{
    ASSERT_TRUE(open());
    // The second write over the unerased byte leaves 0x0F AND 0xF0, which is 0x00, so verifying
    // 0xF0 fails.
    programAt(0x10, {0x0F});
    programAt(0x10, {0xF0});
    exchange(request(0xA5, join({u32(0x10), u32(1)})));
    EXPECT_EQ(exchange(request(0xA6, {0xF0})), statuses(0xA6, Bytes(7, 1)));

    EXPECT_EQ(exchange(request(0xC0)), statuses(0xC0, kAllDone));
    // With erase enabled by 0xC0, 0xC1 at address 0 erases the 16 KB sector holding 0x10; 0xC6 is
    // then sent before programming again.
    EXPECT_EQ(exchange(request(0xC1, u32(0x0000))), statuses(0xC1, kAllDone));
    EXPECT_EQ(exchange(request(0xC6)), statuses(0xC6, kAllDone));
    programAt(0x10, {0xF0});
    exchange(request(0xA5, join({u32(0x10), u32(1)})));
    EXPECT_EQ(exchange(request(0xA6, {0xF0})), statuses(0xA6, kAllDone));
}

TEST_F(TargetFamilyTest, BlankCheckSeesProgrammedBytesAndTheEraseOfTheirSectorOnly)
{
    ASSERT_TRUE(open());
    // Address 0x4000 and length 0x4000: exactly sector 1, bytes 0x4000 to 0x7FFF.
    const Bytes sector1 = join({u32(0x4000), u32(0x4000)});
    EXPECT_EQ(exchange(request(0xA9, sector1)), statuses(0xA9, kAllDone));
    // 0x7FFF is the last byte of sector 1, so the blank check of that sector now fails.
    programAt(0x7FFF, {0x00});
    EXPECT_EQ(exchange(request(0xA9, sector1)), statuses(0xA9, Bytes(7, 1)));
    exchange(request(0xC0));
    exchange(request(0xC1, u32(0x3FFF))); // sector 0: sector 1 stays programmed
    EXPECT_EQ(exchange(request(0xA9, sector1)), statuses(0xA9, Bytes(7, 1)));
    // 0x4123 lies in sector 1 (0x4123 / 0x4000 = 1); the address needs no sector alignment, and
    // the one 0xC0 sent earlier still lets this erase through.
    exchange(request(0xC1, u32(0x4123)));
    EXPECT_EQ(exchange(request(0xA9, sector1)), statuses(0xA9, kAllDone));
    // Two bytes from 0x1FFFF reach 0x20000, the first address beyond 128 KB.
    EXPECT_EQ(exchange(request(0xA9, join({u32(0x1FFFF), u32(2)}))), statuses(0xA9, Bytes(7, 1))) << "past the flash";
}

TEST_F(TargetFamilyTest, CommandsOutOfSequenceAreRefusedPerSocket)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xC1, u32(0))), statuses(0xC1, Bytes(7, 1))) << "erase without Sector Erase Enable";
    EXPECT_EQ(exchange(request(0xD4, {1, 2})), statuses(0xD4, Bytes(7, 1))) << "data without AAI Auto Address";
    exchange(request(0xD0));
    // 0x20000 is one past the last flash address, so 0xD3 is refused even after 0xD0.
    EXPECT_EQ(exchange(request(0xD3, join({u32(0x20000), {0}}))), statuses(0xD3, Bytes(7, 1))) << "past the flash";
    EXPECT_EQ(exchange(request(0xA6, {1})), statuses(0xA6, Bytes(7, 1))) << "verify data without Verify Set Addr";
    // 0xA4 answers with a single status byte rather than seven.
    EXPECT_EQ(exchange(request(0xA4, join({u32(0), u32(4)}))), Bytes({0xA4, 1, 1})) << "read without Read Enable";
}

TEST_F(TargetFamilyTest, ReadDataComesFromTheMasterIn62ByteChunksEndingWithAShortOne)
{
    Bytes data(124);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    ASSERT_TRUE(open());
    programAt(0x200, data);

    struct Case {
        uint32_t length;
        std::vector<int> chunks;
    };
    // The 124 programmed bytes read back in 62-byte chunks: an exact multiple ends with an empty
    // chunk, 100 ends with a short chunk of 38, and 1 comes as one chunk.
    for (const Case &c : {Case{124, {62, 62, 0}}, Case{100, {62, 38}}, Case{1, {1}}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(exchange(request(0xA1)), statuses(0xA1, kAllDone));
        // 0xA4 after 0xA1 is accepted with the single status 0.
        EXPECT_EQ(exchange(request(0xA4, join({u32(0x200), u32(c.length)}))), Bytes({0xA4, 1, 0}));
        size_t offset = 0;
        for (int count : c.chunks) {
            // Each 0xAA reply is the opcode, the byte count, then that many bytes, continuing from
            // where the previous chunk stopped.
            const Bytes chunk = exchange(request(0xAA));
            ASSERT_EQ(chunk.size(), size_t(count + 2));
            EXPECT_EQ(chunk[1], count);
            EXPECT_TRUE(std::equal(chunk.begin() + 2, chunk.end(), data.begin() + long(offset)));
            offset += size_t(count);
        }
        EXPECT_EQ(exchange(request(0xA2)), statuses(0xA2, kAllDone));
    }
    EXPECT_EQ(exchange(request(0xA8)), statuses(0xA8, kAllDone));
}
