/*
 * Exercises the faults a scenario file can inject: one-shot write or read failures, a stale reply
 * waiting at open, unplugging, per-socket failures, forced reply lengths, echoes, truncations and
 * scripted replies. It also covers real timeouts, malformed requests, unreadable or out-of-range
 * scenario values, and which selector opens the box. Each test writes its scenario and then opens,
 * and a failed exchange shows as an empty Bytes.
 */
#include "tests/box-simulator/SimulatorFixture.h"

#include "link/Exchange.h"
#include "link/MessageLog.h"

#include <QElapsedTimer>
#include <QFile>

namespace {
// Builds a reply with the opcode, length 7 and one status per socket 0 to 6. A failedSocket of -1
// leaves every status 0; a failedSocket of 2 sets index 4 to 1.
Bytes socketStatuses(uint8_t opcode, int failedSocket)
{
    Bytes reply{opcode, 7, 0, 0, 0, 0, 0, 0, 0};
    if (failedSocket >= 0)
        reply[size_t(2 + failedSocket)] = 1;
    return reply;
}
} // namespace

TEST_F(SimulatorTest, NthWriteOrReadFailsOnceAndALostReplyNeverArrivesLater)
{
    // With a count of 2, the second call fails and later ones succeed. The 0xF0 reply after the
    // failure shows that the lost 0xF2 reply is never delivered late.
    for (const char *fault : {"failWrite", "failRead"}) {
        SCOPED_TRACE(fault);
        writeScenario(QByteArray(R"({"faults": {")") + fault + R"(": 2}})");
        ASSERT_TRUE(open());
        EXPECT_EQ(exchange(request(0xF2)), Bytes({0xF2, 2, 0x41, 0x26}));
        EXPECT_EQ(exchange(request(0xF2)), Bytes());
        EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
    }
}

TEST_F(SimulatorTest, StaleReplyAtOpenIsWhatTheBufferClearThrowsAway)
{
    // The scenario leaves a 9-byte 0xA8 reply waiting when the box is opened. It is the one entry
    // the log shows, "size = 9".
    writeScenario(R"({"faults": {"staleReplyAtOpen": true}})");
    MessageLog log;
    ASSERT_TRUE(log.open(box_.filePath("log.txt")));
    Exchange link(driver(), log);
    ASSERT_TRUE(link.open());
    link.clearReceiveBuffer();
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
    // Calling it again on an empty buffer adds nothing, which the single-line log below confirms.
    link.clearReceiveBuffer(); // idle box: nothing to clear, nothing logged

    // Without the clear, the first reply read is the stale one.
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xA8, 7, 0, 0, 0, 0, 0, 0, 0}));
    log.close();
    QFile file(box_.filePath("log.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "USB Buffer Data Clear[size = 9]\r\n");
}

TEST_F(SimulatorTest, UnpluggedBoxFailsEveryCallUntilTheScenarioPlugsItIn)
{
    // Two exchanges succeed. After that, write and read return 0 and reset transferred, and every
    // open fails until a new scenario no longer asks for it.
    writeScenario(R"({"faults": {"unplugAfter": 2}})");
    ASSERT_TRUE(open());
    EXPECT_FALSE(exchange(request(0xF0)).empty());
    EXPECT_FALSE(exchange(request(0xF0)).empty());
    Bytes packet = request(0xF0);
    unsigned int transferred = 99;
    EXPECT_EQ(driver().write(packet.data(), 2, &transferred), 0);
    EXPECT_EQ(transferred, 0u);
    uint8_t reply[64];
    EXPECT_EQ(driver().read(reply, 64, &transferred), 0);
    EXPECT_FALSE(open());
    EXPECT_FALSE(open());

    writeScenario("{}");
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
}

TEST_F(SimulatorTest, FaultySocketFailsOnlyTheOperationThatTouchesItsAddress)
{
    // Each entry fails one socket for one kind of operation, and only when that operation covers
    // the given address.
    writeScenario(R"({"faults": {"socketFaults": [
        {"socket": 2, "operation": "erase", "address": "0x4010"},
        {"socket": 3, "operation": "program", "address": "0x0005"},
        {"socket": 4, "operation": "verify", "address": "0x0020"}]}})");
    ASSERT_TRUE(open());
    exchange(request(0xC0));
    EXPECT_EQ(exchange(request(0xC1, u32(0x0000))), socketStatuses(0xC1, -1));
    // Erasing the block at 0x4000 covers 0x4010, so socket 2 fails; erasing at 0x0000 does not.
    EXPECT_EQ(exchange(request(0xC1, u32(0x4000))), socketStatuses(0xC1, 2));

    exchange(request(0xD0));
    EXPECT_EQ(exchange(request(0xD3, join({u32(0), {0}}))), socketStatuses(0xD3, -1));
    // The 0xD3 byte went to address 0, so the first 10-byte 0xD4 covers 1 to 10 and so address 5,
    // and socket 3 fails. The second covers 11 to 20 and fails none.
    EXPECT_EQ(exchange(request(0xD4, Bytes(10, 0))), socketStatuses(0xD4, 3));
    EXPECT_EQ(exchange(request(0xD4, Bytes(10, 0))), socketStatuses(0xD4, -1));

    exchange(request(0xA5, join({u32(0x40), u32(64)})));
    // Verifying 0x40 to 0x7D against 0xFF touches no programmed byte and no fault address, so
    // every socket passes.
    EXPECT_EQ(exchange(request(0xA6, Bytes(62, 0xFF))), socketStatuses(0xA6, -1));
    exchange(request(0xA5, join({u32(0x00), u32(64)})));
    const Bytes verified = exchange(request(0xA6, Bytes(62, 0xFF)));
    // Sockets 0 to 3 hold programmed zeros at 0 to 20; socket 3 kept 0xFF at 5; 4 is refused.
    EXPECT_EQ(verified, Bytes({0xA6, 7, 1, 1, 1, 1, 1, 1, 1}));
    exchange(request(0xA5, join({u32(0x05), u32(1)})));
    // At address 5, only socket 3 still holds 0xFF, since its program failed there, so only it
    // matches.
    EXPECT_EQ(exchange(request(0xA6, {0xFF})), Bytes({0xA6, 7, 1, 1, 1, 0, 1, 1, 1}));
}

TEST_F(SimulatorTest, ForcedReadIdLengthChangesTheReplySize)
{
    // The whole reply is forced to 12 bytes, and its length byte becomes 12 - 2 = 10.
    writeScenario(R"({"faults": {"readIdLength": 12}})");
    ASSERT_TRUE(open());
    const Bytes reply = exchange(request(0xA0));
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[1], 10);
}

TEST_F(SimulatorTest, NandRepliesCanCarryAWrongLengthOrEcho)
{
    // 0xA1 keeps its payload but claims length 5. 0xA0's first byte is replaced by 0.
    writeScenario(R"({"firmware": {"device": 7},
                      "nand": {"badBlocks": [9]},
                      "faults": {"nandReplies": [{"opcode": "0xA1", "length": 5}, {"opcode": "0xA0", "echo": 0}]}})");
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xA1)), Bytes({0xA1, 5, 1, 0, 0, 0, 0}));
    EXPECT_EQ(exchange(request(0xA0)).at(0), 0x00);
    EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(16)})) << "other opcodes untouched";
}

TEST_F(SimulatorTest, ShortRepliesCutOneOpcodesRepliesOfAnyFamily)
{
    // Each entry cuts one opcode's reply to its size: 0xD4 to 2 bytes, 0xF1 to 1. A size of 0
    // leaves the reply whole.
    writeScenario(R"({"faults": {"shortReplies": [{"opcode": "0xD4", "size": 2}, {"opcode": "0xF1", "size": 1},
                                                   {"opcode": "0xA0", "size": 0}]}})");
    ASSERT_TRUE(open());
    exchange(request(0xD0));
    EXPECT_EQ(exchange(request(0xD4, Bytes(4, 0))), Bytes({0xD4, 7}));
    EXPECT_EQ(exchange(request(0xF0)).size(), 6u) << "other opcodes untouched";
    EXPECT_EQ(exchange(request(0xA0)).size(), 23u) << "a size of 0 is no fault";
    EXPECT_EQ(exchange(request(0xF1)), Bytes({0xF1}));
}

TEST_F(SimulatorTest, ScriptedRepliesAnswerOneOpcodeInOrderUntilUsedUpAgainAtEachOpen)
{
    // 65 bytes cannot fit in a 64-byte reply. Together with the unreadable "zz", this drops both
    // 0xA5 scripts.
    const QByteArray tooLong = QByteArray(65, '\xA5').toHex(' ');
    writeScenario(R"({"firmware": {"device": 7}, "nand": {"badBlocks": [9]},
                      "faults": {"scriptedReplies": [
                          {"opcode": "0xA1", "replies": ["a1 04 05 00 00 80", "A1050300000000"]},
                          {"opcode": "0xF0", "replies": ["f0"]},
                          {"opcode": "0xA5", "replies": ["a5 04 01 00 00 00", "a5 01 zz"]},
                          {"opcode": "0xA5", "replies": [")"
                  + tooLong + R"("]}]}})");
    // Each open starts every script again from its first reply, so both rounds see the same
    // answers.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(open());
        EXPECT_EQ(exchange(request(0xA1)), Bytes({0xA1, 4, 5, 0, 0, 0x80}));
        // A request for another opcode in between does not use up 0xA1's next scripted reply.
        EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(16)})) << "unreadable scripts are left out";
        EXPECT_EQ(exchange(request(0xA1)), Bytes({0xA1, 5, 3, 0, 0, 0, 0}));
        EXPECT_EQ(exchange(request(0xA1)), join({{0xA1, 4}, u32(1)})) << "used up: the box answers again";
        EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0})) << "any family";
        EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x07, 0x00, 0x02, 0x01}));
    }
}

TEST_F(SimulatorTest, ScriptedReplyIsTheWholeAnswerAndTheRequestIsNotCarriedOut)
{
    // A scripted reply is sent as it stands, without the echo or cut, and the box does not act on
    // the request. Once the script is used up, both faults apply to the box's own reply and the
    // request takes effect.
    writeScenario(R"({"firmware": {"device": 7},
                      "faults": {"nandReplies": [{"opcode": "0xD2", "echo": 0}],
                                 "shortReplies": [{"opcode": "0xD2", "size": 1}],
                                 "scriptedReplies": [{"opcode": "0xD2", "replies": ["d2 01 00"]}]}})");
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xD2, u32(12))), Bytes({0xD2, 1, 0})) << "no other fault touches it";
    EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(16)})) << "the FAT start block stays";
    EXPECT_EQ(exchange(request(0xD2, u32(12))), Bytes({0x00})) << "the box's own answer, with the faults";
    EXPECT_EQ(exchange(request(0xA5)), join({{0xA5, 4}, u32(12)}));
}

TEST_F(SimulatorTest, ReadWithNothingPendingFailsAndWaitsOnlyWhenTheScenarioAsks)
{
    uint8_t reply[64];
    unsigned int transferred = 7;
    ASSERT_TRUE(open());
    // With nothing pending, the read fails at once despite its 7000 ms timeout. Only
    // "realTimeouts" makes it wait the timeout out.
    EXPECT_EQ(driver().read(reply, 64, &transferred, 7000), 0);
    EXPECT_EQ(transferred, 0u);

    writeScenario(R"({"realTimeouts": true})");
    ASSERT_TRUE(open());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(driver().read(reply, 64, &transferred, 150), 0);
    EXPECT_GE(timer.elapsed(), 150);
}

TEST_F(SimulatorTest, MalformedRequestsAreRefusedAndNoReplyPassesTheCallersBuffer)
{
    const Bytes refused{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(open());
    // The packet says 5 payload bytes but brings none, so the box answers with the opcode, length
    // 7 and seven 0xFF.
    EXPECT_EQ(exchange({0xF0, 0x05}), join({{0xF0, 7}, refused})) << "length byte disagrees with the count";
    EXPECT_EQ(exchange({0x33, 0x00}), join({{0x33, 7}, refused})) << "unknown opcode";
    EXPECT_EQ(exchange(request(0xC1, {1, 2})), join({{0xC1, 7}, refused})) << "short payload";

    Bytes big(65, 0);
    big[1] = 63;
    unsigned int transferred = 0;
    // Writes of 65 bytes, of 1 byte (shorter than opcode and length), and from a null buffer all
    // fail.
    EXPECT_EQ(driver().write(big.data(), 65, &transferred), 0);
    EXPECT_EQ(driver().write(big.data(), 1, &transferred), 0);
    EXPECT_EQ(driver().write(nullptr, 2, &transferred), 0);

    Bytes f0 = request(0xF0);
    ASSERT_TRUE(driver().write(f0.data(), 2, &transferred));
    uint8_t guarded[8];
    std::fill(std::begin(guarded), std::end(guarded), 0xEE);
    // Only 3 bytes are asked for, so the reply is cut there and the guard bytes after it keep
    // 0xEE.
    ASSERT_TRUE(driver().read(guarded, 3, &transferred));
    EXPECT_EQ(transferred, 3u);
    EXPECT_EQ(Bytes(guarded, guarded + 8), Bytes({0xF0, 4, 0x05, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(SimulatorTest, UnreadableScenarioFallsBackToTheBuiltInBox)
{
    // The scenario is cut off and does not parse, so none of it applies, including failWrite, and
    // the built-in box answers.
    writeScenario(R"({"faults": {"failWrite": 1}, )");
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
}

// Numbers beyond 64 bits are out of range like any number too large for its field.
TEST_F(SimulatorTest, NumbersPastSixtyFourBitsKeepTheBuiltInValues)
{
    // 1.8446744073709552e19 is 2^64, one past the largest 64-bit unsigned value, so like 1e20 and
    // 1e300 it is ignored.
    writeScenario(R"({"latencyUs": 1e20, "firmware": {"device": 1e20, "version": 1.8446744073709552e19},
                      "boxFlash": {"flashId": 1e300}})");
    ASSERT_TRUE(open());
    EXPECT_EQ(exchange(request(0xF2)), Bytes({0xF2, 2, 0x41, 0x26}));
    EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
}

TEST_F(SimulatorTest, OnlySelector21OpensTheBoxAndACallWhileClosedFails)
{
    driver().close();
    // Selector 7 opens nothing, and a write with the box closed fails. Only 21 succeeds.
    EXPECT_EQ(driver().openDevice(7), 0);
    Bytes packet = request(0xF0);
    unsigned int transferred = 0;
    EXPECT_EQ(driver().write(packet.data(), 2, &transferred), 0);
    EXPECT_EQ(driver().openDevice(21), 1);
}
