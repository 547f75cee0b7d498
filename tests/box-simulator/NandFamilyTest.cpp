/*
 * Tests the NAND family of opcodes against a scenario of 64 blocks of 128 bytes, 31 of them bad,
 * with the FAT starting at block 16. The fixture subclass installs the scenario before each test
 * opens. The tests cover the information and count replies, the bad-block list in pieces, block
 * commands' status codes, and a written block that reads back in chunks and lasts into a fresh
 * library load.
 */
#include "tests/box-simulator/SimulatorFixture.h"

namespace {
// Blocks of 128 bytes keep a whole block in three chunks: 62, 62 and 4.
// Bad blocks: 5 and 34 to 63, 31 in all.
QByteArray nandScenario()
{
    // The list is "5,34,35,...,63": 1 + 30 = 31 bad blocks.
    QByteArray bad = "5";
    for (int block = 34; block < 64; ++block)
        bad += "," + QByteArray::number(block);
    return R"({"firmware": {"device": "0x0007", "version": "0x0101"},
               "nand": {"deviceName": "TEST NAND", "blockSize": 128, "totalBlocks": 64,
                        "fatStartBlock": 16, "badBlocks": [)"
           + bad + "]}}";
}

// Most NAND replies carry a single status byte: 0 for success, 0xFE for a bad block, 0xFF for a
// refusal.
Bytes status(uint8_t opcode, uint8_t value)
{
    return {opcode, 1, value};
}
} // namespace

class NandFamilyTest : public SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        // The base SetUp checks the environment and driver first. The scenario is written before
        // any test opens the box.
        writeScenario(nandScenario());
    }
};

TEST_F(NandFamilyTest, InformationCountAndFatStartBlockDescribeTheScenarioNand)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xAE)), status(0xAE, 0));
    // Block size and block count as u32 values, then the name with its terminating zero: 4 + 4 +
    // 10 = 18.
    EXPECT_EQ(exchange(request(0xA0)),
              join({{0xA0, 18}, u32(128), u32(64), {'T', 'E', 'S', 'T', ' ', 'N', 'A', 'N', 'D', 0}}));
    EXPECT_EQ(exchange(request(0xA1)), join({{0xA1, 4}, u32(31)}));
    EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(16)}));
    // 0xD2 moves the FAT start block. Block 64 is refused and leaves it at 20.
    EXPECT_EQ(exchange(request(0xD2, u32(20))), status(0xD2, 0));
    EXPECT_EQ(exchange(request(0xD2, u32(64))), status(0xD2, 0xFF)) << "past the last block";
    EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(20)}));
    EXPECT_EQ(exchange(request(0xAF)), status(0xAF, 0));
}

TEST_F(NandFamilyTest, BadBlockListComesFifteenAtATimeAndStartsAgainWithEachSequence)
{
    ASSERT_TRUE(open());
    for (int sequence = 0; sequence < 2; ++sequence) {
        // 0xAE starts a sequence, which sends the bad-block list back to its start.
        exchange(request(0xAE));
        // Fifteen 4-byte entries make a 60-byte payload, 62 bytes in all. The 31 blocks come as
        // 15, 15 and then block 63 alone.
        const Bytes first = exchange(request(0xA2));
        ASSERT_EQ(first.size(), 62u);
        EXPECT_EQ(first[1], 60);
        EXPECT_EQ(Bytes(first.begin() + 2, first.begin() + 10), join({u32(5), u32(34)}));
        EXPECT_EQ(exchange(request(0xA2)).at(1), 60);
        EXPECT_EQ(exchange(request(0xA2)), join({{0xA2, 4}, u32(63)}));
        exchange(request(0xAF));
    }
}

TEST_F(NandFamilyTest, BlockCommandsAnswerFeForABadBlockAndFfPastTheEnd)
{
    ASSERT_TRUE(open());
    for (uint8_t opcode : {0xC0, 0xD0, 0xA3}) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(exchange(request(opcode, u32(4))), status(opcode, 0));
        EXPECT_EQ(exchange(request(opcode, u32(5))), status(opcode, 0xFE));
        EXPECT_EQ(exchange(request(opcode, u32(64))), status(opcode, 0xFF));
    }
    // 0xD1 writes into the block chosen by 0xD0. In this test no 0xD0 came before it, so there is
    // nowhere to write.
    EXPECT_EQ(exchange(request(0xD1, {1})), status(0xD1, 0xFF)) << "no block selected for writing";
}

TEST_F(NandFamilyTest, WrittenBlockReadsBackInChunksAndLastsAcrossLoads)
{
    Bytes data(128);
    // 255 - i gives every byte of the 128 its own value, so a chunk from the wrong offset would
    // show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(255 - i);
    ASSERT_TRUE(open());
    exchange(request(0xAE));
    EXPECT_EQ(exchange(request(0xD0, u32(3))), status(0xD0, 0));
    EXPECT_EQ(exchange(request(0xD1, Bytes(data.begin(), data.begin() + 62))), status(0xD1, 0));
    EXPECT_EQ(exchange(request(0xD1, Bytes(data.begin() + 62, data.begin() + 124))), status(0xD1, 0));
    EXPECT_EQ(exchange(request(0xD1, Bytes(data.begin() + 124, data.end()))), status(0xD1, 0));
    EXPECT_EQ(exchange(request(0xD1)), status(0xD1, 0)) << "an empty chunk is accepted";
    // 62 + 62 + 4 fill the 128-byte block, so even one more byte is past its end.
    EXPECT_EQ(exchange(request(0xD1, {0})), status(0xD1, 0xFF)) << "past the end of the block";
    exchange(request(0xAF));
    driver().close();

    const LinkDriver &second = freshLoad();
    second.close();
    ASSERT_TRUE(second.openDevice(21));
    EXPECT_EQ(exchange(second, request(0xA3, u32(3))), status(0xA3, 0));
    EXPECT_EQ(exchange(second, request(0xA4)), join({{0xA4, 62}, Bytes(data.begin(), data.begin() + 62)}));
    EXPECT_EQ(exchange(second, request(0xA4)), join({{0xA4, 62}, Bytes(data.begin() + 62, data.begin() + 124)}));
    EXPECT_EQ(exchange(second, request(0xA4)), join({{0xA4, 4}, Bytes(data.begin() + 124, data.end())}));
    // Once the whole block has been read, a further read returns an empty chunk.
    EXPECT_EQ(exchange(second, request(0xA4)), Bytes({0xA4, 0}));

    // Erasing block 3 sets it to 0xFF, which the read after a fresh 0xA3 shows.
    EXPECT_EQ(exchange(second, request(0xC0, u32(3))), status(0xC0, 0));
    exchange(second, request(0xA3, u32(3)));
    EXPECT_EQ(exchange(second, request(0xA4)), join({{0xA4, 62}, Bytes(62, 0xFF)})) << "erased";
}
