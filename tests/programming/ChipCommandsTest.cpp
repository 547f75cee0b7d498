/*
 * Exercises ChipCommands against a scripted box: each test queues the box's replies with reply()
 * or the ScriptedBoxQueue call, runs one command, then checks the packets it sent, its result
 * code, the per-socket texts and colours on the display, the log and the prompts. Packets are an
 * opcode byte, a length byte and that many payload bytes, with multi-byte numbers little-endian,
 * as the erase and fetch packets show. run->socketCount limits which status bytes are read,
 * run->socketGood decides which sockets still get new texts, and endRun turns the run's state into
 * counter updates through the tally.
 */
#include "programming/ChipCommands.h"

#include "tests/programming/ScriptedBoxRun.h"

using ChipCommandsTest = ScriptedBoxRun;

namespace {
// Builds a QByteArray from a list of byte values, for comparing with sent packets.
QByteArray bytes(std::initializer_list<uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char *>(std::data(b)), int(b.size()));
}
} // namespace

TEST_F(ChipCommandsTest, ReadIdReplyLengths)
{
    // Only a 9-byte reply (opcode, length, seven chip ids) and a 23-byte reply (those plus two
    // flash id bytes per socket) are accepted; the other lengths here fail as communication
    // errors.
    const struct {
        int length;
        ExchangeResult result;
        uint8_t withFlashIds;
    } cases[] = {
        {9, ExchangeResult::Ok, 0},  {10, ExchangeResult::CommFailed, 0}, {22, ExchangeResult::CommFailed, 0},
        {23, ExchangeResult::Ok, 1}, {24, ExchangeResult::CommFailed, 0},
    };
    ChipCommands chip(*run);
    for (const auto &c : cases) {
        std::vector<uint8_t> r(size_t(c.length));
        // Byte i of the reply is 0x20 + i, so each report field can be traced back to the reply
        // byte it came from.
        for (int i = 0; i < c.length; ++i)
            r[size_t(i)] = uint8_t(0x20 + i);
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(r.data(), c.length);
        ChipIdReport report{};
        EXPECT_EQ(chip.queryChipIds(report), c.result) << c.length;
        if (c.result == ExchangeResult::Ok) {
            // report[0] tells whether the reply carried flash ids; report[1..7] are reply bytes 2
            // to 8, the seven chip ids.
            EXPECT_EQ(report[0], c.withFlashIds);
            EXPECT_EQ(report[1], 0x22);
            EXPECT_EQ(report[7], 0x28);
        }
        // The per-socket pairs are split: reply bytes 9, 11, ... 21 fill report[8..14] and bytes
        // 10, 12, ... 22 fill report[15..21], e.g. report[14] is byte 21, 0x35.
        if (c.length == 23) {
            EXPECT_EQ(report[8], 0x29); // reply byte 9
            EXPECT_EQ(report[15], 0x2A);
            EXPECT_EQ(report[14], 0x20 + 21);
            EXPECT_EQ(report[21], 0x20 + 22);
        }
    }
    // The Read ID request is A0 with no payload.
    EXPECT_EQ(sent().front(), bytes({0xA0, 0x00}));
    const QByteArray text = logText();
    EXPECT_TRUE(text.startsWith("\r\nSTART(☆). <Read ID> Process\r\n\tChip00 ID = 0x22\r\n\tChip01 ID = 0x23\r\n"));
    EXPECT_TRUE(text.contains("\tChip06 ID = 0x28\r\nEND(☆). <Read ID> Process\r\n\r\n"));
    EXPECT_EQ(text.count("END(☆)"), 2); // the failed lengths stop before the end banner
}

TEST_F(ChipCommandsTest, EraseGathersStatusOverItsThreeReplies)
{
    run->socketCount = 2;
    // A nonzero status from any of the three replies is kept for its socket, read only for the
    // sockets in use.
    reply({0xC0, 7, 0, 5, 9, 0, 0, 0, 0}); // PACK-1 refuses the enable; PACK-2 is not in use
    reply({0xC1, 7, 0, 0, 0, 0, 0, 0, 0});
    reply({0xC6, 7, 0, 0, 0, 0, 0, 0, 0});
    SocketStatus status{};
    ChipCommands chip(*run);
    EXPECT_EQ(chip.eraseSector(0x4000, status), ExchangeResult::Ok);
    // PACK-1's 5 from the enable reply survives the two later zero replies, and PACK-2's 9 is
    // never read, so status[2] stays 0.
    EXPECT_EQ(status, (SocketStatus{0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent(),
              (std::vector<QByteArray>{bytes({0xC0, 0}), bytes({0xC1, 4, 0x00, 0x40, 0, 0}), bytes({0xC6, 0})}));
    EXPECT_EQ(logText(), QByteArray("\r\nSTART(☆). <Sector Erase> Process\r\n\t ▶ Sector Erase Enable\r\n"
                                    "\t ▶ Sector Erase\r\n\t\tErase Address = 0x4000\r\n\t ▶ Sector Erase Disable\r\n"
                                    "END(☆). <Sector Erase> Process\r\n\r\n"));
}

TEST_F(ChipCommandsTest, CheckSocketsMarksFailuresOnceAndStopsWhenNoneIsLeft)
{
    run->socketCount = 2;
    ChipCommands chip(*run);
    const uint8_t pack1Fails[7] = {0, 3, 3, 3, 3, 3, 3};
    // With the last argument false a good socket's line is left as it was (still empty), while
    // PACK-1's failure is written in red; sockets past socketCount are skipped.
    EXPECT_TRUE(chip.checkSockets(0, pack1Fails, "Auto Prog", false));
    EXPECT_EQ(display.texts[0], "");
    EXPECT_EQ(display.texts[1], "Auto Prog  → ERROR!");
    EXPECT_EQ(display.colours[1], colours::kFailed);
    EXPECT_EQ(display.texts[2], ""); // not in use

    const uint8_t allGood[7] = {};
    // With true the good MASTER line gets "→ OK!", but PACK-1 keeps its earlier error: a failed
    // socket is marked only once.
    EXPECT_TRUE(chip.checkSockets(0, allGood, "Program Disable", true));
    EXPECT_EQ(display.texts[0], "Program Disable  → OK!");
    EXPECT_EQ(display.texts[1], "Auto Prog  → ERROR!");
    EXPECT_TRUE(prompter.shown().isEmpty());

    const uint8_t masterFails[7] = {1};
    // MASTER now fails too, leaving no good socket, so checkSockets returns false, sends the A8
    // COMM End packet and prompts that all chips failed.
    EXPECT_FALSE(chip.checkSockets(0, masterFails, "Verify Data", true));
    EXPECT_EQ(display.texts[0], "Verify Data  → ERROR!");
    EXPECT_EQ(display.texts[1], "Auto Prog  → ERROR!");
    EXPECT_EQ(sent(), std::vector<QByteArray>{bytes({0xA8, 0})});
    ASSERT_EQ(prompter.texts(), QStringList{"All Chips are Error!(Verify Data Error)\r\nCheck your Varnel!"});
    EXPECT_EQ(prompter.shown()[0].caption, "Varnel");
    EXPECT_TRUE(logText().endsWith("\t ▶ COMM End\r\nAll Chips are Error!\r\n"));
}

TEST_F(ChipCommandsTest, ChecksumJudgementCarriesTheSocketsValues)
{
    ChipCommands chip(*run);
    SocketStatus mismatch{0, 0, 0, 0xFF, 0, 0, 0};
    std::array<QString, kSocketSlots> texts;
    texts.fill("(0000ABCD)");
    texts[3] = "(12345678)";
    // A nonzero status at socket 3 marks its line failed with that socket's checksum text appended
    // and clears socketGood[3]; the other sockets show OK with their own texts.
    EXPECT_TRUE(chip.checkSocketChecksums(mismatch, texts, "CheckSum", true));
    EXPECT_EQ(display.texts[0], "CheckSum(0000ABCD)  → OK!");
    EXPECT_EQ(display.texts[3], "CheckSum(12345678)  → ERROR!");
    EXPECT_FALSE(run->socketGood[3]);
}

TEST_F(ChipCommandsTest, IdentityComparesFlashIdsOnlyWhenTheBoxSendsThem)
{
    ChipCommands chip(*run);
    // A reply of seven chip ids carries no flash ids, so only the chip id 0x22 is compared and the
    // line takes the identified colour.
    reply({0xA0, 7, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22});
    EXPECT_EQ(chip.checkIdentity(0x22, 0xBF, 0x41), ExchangeResult::Ok);
    EXPECT_EQ(display.texts[6], "Read ID  → OK!");
    EXPECT_EQ(display.colours[6], colours::kSocketIdentified);

    // PACK-2 carries a wrong device id.
    reply({0xA0, 21,   0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0xBF, 0x41, 0xBF,
           0x41, 0xBF, 0x40, 0xBF, 0x41, 0xBF, 0x41, 0xBF, 0x41, 0xBF, 0x41});
    // A 21-byte payload holds seven chip ids and seven manufacturer/device pairs; PACK-2's device
    // id 0x40 differs from the expected 0x41.
    EXPECT_EQ(chip.checkIdentity(0x22, 0xBF, 0x41), ExchangeResult::Ok);
    EXPECT_EQ(display.texts[1], "InterFlash Device ID  → OK!");
    EXPECT_EQ(display.texts[2], "InterFlash Device ID  → ERROR!");

    reply({0xA0, 10, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0, 0, 0}); // 12 bytes: neither form
    EXPECT_EQ(chip.checkIdentity(0x22, 0xBF, 0x41), ExchangeResult::CommFailed);
    EXPECT_EQ(prompter.texts(), QStringList{"Read ID Error!"});
}

TEST_F(ChipCommandsTest, FetchReadsChunksUntilAShortOne)
{
    ChipCommands chip(*run);
    // A full chunk is 64 bytes: the AA opcode, a count of 62 and 62 data bytes of 0x5A.
    std::vector<uint8_t> chunk(64, 0x5A);
    chunk[0] = 0xAA;
    chunk[1] = 62;
    reply({0xA1, 7, 0, 0, 0, 0, 0, 0, 0});
    reply({0xA4, 1, 0});
    for (int i = 0; i < 2; ++i)
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(chunk.data(), 64);
    // A chunk with zero data bytes is the short one that ends the fetch.
    reply({0xAA, 0});
    uint8_t destination[124] = {};
    SocketStatus status{};
    std::vector<int> shown;
    EXPECT_EQ(chip.fetchChipData(0x100, 124, destination, status, [&](int p) { shown.push_back(p); }),
              ExchangeResult::Ok);
    // Progress is in percent of the 124 bytes: 0 at the start, 50 after the first 62, 100 after
    // the second, and 100 again at the end.
    EXPECT_EQ(shown, (std::vector<int>{0, 50, 100, 100}));
    EXPECT_EQ(destination[123], 0x5A);
    const auto packets = sent();
    ASSERT_EQ(packets.size(), 6u);
    // The read request is A4 with eight payload bytes: start 0x100 as 00 01 00 00 and length 124
    // as 7c 00 00 00.
    EXPECT_EQ(packets[1], bytes({0xA4, 8, 0, 1, 0, 0, 124, 0, 0, 0}));
    // The last packet sent is A2 with no payload.
    EXPECT_EQ(packets[5], bytes({0xA2, 0}));
    EXPECT_TRUE(logText().contains("☞ Master Chip Read Start = 0x100\r\n☞ Master Chip Read Length = 124 [byte]\r\n"));
}

TEST_F(ChipCommandsTest, FetchRefusesChunksThatWouldOverrunTheDestination)
{
    ChipCommands chip(*run);
    std::vector<uint8_t> full(64, 0x77);
    full[0] = 0xAA;
    full[1] = 62;
    // Each case's second chunk is refused, so the fetch fails without writing past the 100-byte
    // destination.
    const struct {
        std::vector<uint8_t> second;
    } cases[] = {
        {full},                 // 62 more bytes where only 38 were asked for
        {{0xAA, 62, 1, 2, 3}},  // claims more than it carries
        {{0xAA, 200, 1, 2, 3}}, // claims more than any packet holds
    };
    for (const auto &c : cases) {
        reply({0xA1, 7, 0, 0, 0, 0, 0, 0, 0});
        reply({0xA4, 1, 0});
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(full.data(), 64);
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(c.second.data(), int(c.second.size()));
        // The guard bytes right after the destination stay zero only if no chunk byte was written
        // past its end.
        struct {
            uint8_t data[100];
            uint8_t guard[64];
        } area{};
        SocketStatus status{};
        EXPECT_EQ(chip.fetchChipData(0, 100, area.data, status, [](int) {}), ExchangeResult::CommFailed);
        EXPECT_EQ(std::count(std::begin(area.guard), std::end(area.guard), 0), 64);
    }
}

TEST_F(ChipCommandsTest, VerifyEndReadsSevenChecksums)
{
    ChipCommands chip(*run);
    // 28 payload bytes are seven 4-byte little-endian checksums: 78 56 34 12 reads as 0x12345678,
    // and padding to 30 bytes with 0xEE gives the last socket 0xEEEEEEEE.
    std::vector<uint8_t> full{0xA7, 28, 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0};
    full.resize(30, 0xEE);
    call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(full.data(), int(full.size()));
    SocketChecksums sums{};
    EXPECT_EQ(chip.verifyEnd(sums), ExchangeResult::Ok);
    EXPECT_EQ(sums[0], 0x12345678u);
    EXPECT_EQ(sums[1], 1u);
    EXPECT_EQ(sums[6], 0xEEEEEEEEu);
}

// A reply without the bytes a command reads never passes for a good one: the zero-filled buffer
// would otherwise read as every socket's success.
TEST_F(ChipCommandsTest, ShortRepliesAreCommunicationErrors)
{
    ChipCommands chip(*run);
    SocketStatus status{};
    // Each reply below lacks bytes its command reads: a count of 7 with no status, six statuses
    // where seven are read, two of seven ids, a checksum reply of 10 of its 30 bytes, and a read
    // acknowledgement without its status byte.
    reply({0xD4, 7});
    EXPECT_EQ(chip.programData(reinterpret_cast<const uint8_t *>("ab"), 2, status), ExchangeResult::CommFailed);
    reply({0xA9, 7, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(chip.blankCheck(0, 16, status), ExchangeResult::CommFailed);
    reply({0xA0, 7, 0x22, 0x22});
    ChipIdReport report{};
    EXPECT_EQ(chip.queryChipIds(report), ExchangeResult::CommFailed);
    reply({0xA7, 28, 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0});
    SocketChecksums sums{};
    EXPECT_EQ(chip.verifyEnd(sums), ExchangeResult::CommFailed);
    reply({0xA1, 7, 0, 0, 0, 0, 0, 0, 0});
    reply({0xA4, 0});
    uint8_t destination[4];
    EXPECT_EQ(chip.fetchChipData(0, 4, destination, status, [](int) {}), ExchangeResult::CommFailed);

    // With two sockets in use, two status bytes are enough.
    run->socketCount = 2;
    reply({0xD4, 2, 0, 0});
    EXPECT_EQ(chip.programData(reinterpret_cast<const uint8_t *>("ab"), 2, status), ExchangeResult::Ok);
}

TEST_F(ChipCommandsTest, BlankCheckShowsItsStateOnGoodSocketsOnly)
{
    ChipCommands chip(*run);
    // Socket 4 already failed in an earlier step, so the blank check leaves its line as it was.
    run->socketGood[4] = false;
    display.texts[4] = "Sector Erase  → ERROR!";
    SocketStatus status{};
    reply({0xA9, 7, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(chip.blankCheck(0, 0x1000, status), ExchangeResult::Ok);
    EXPECT_EQ(display.texts[0], "Blank Checking~");
    EXPECT_EQ(display.texts[4], "Sector Erase  → ERROR!");

    // Closing the exchange makes the send fail: good sockets show the failed step in red, yet
    // socketGood[0] stays true.
    run->exchange.close();
    EXPECT_EQ(chip.blankCheck(0, 0x1000, status), ExchangeResult::WriteFailed);
    EXPECT_EQ(display.texts[0], "Blank Check  → ERROR!");
    EXPECT_EQ(display.colours[0], colours::kFailed);
    EXPECT_EQ(display.texts[4], "Sector Erase  → ERROR!");
    EXPECT_TRUE(run->socketGood[0]);
}

TEST_F(ChipCommandsTest, EndRunReportsEveryCode)
{
    // Each ending code's log tail and prompt: only the write and read failures prompt, and only
    // CommFailed sends a packet, the COMM End.
    const struct {
        ExchangeResult code;
        const char *log;
        const char *box;
        bool commEnd;
    } cases[] = {
        {ExchangeResult::WriteFailed, "\t + WriteUSB Error!\r\n\t ->  Exit Download!\r\n", "WriteUSB Error!", false},
        {ExchangeResult::ReadFailed, "\t + ReadUSB Error!\r\n\t ->  Exit Download!\r\n", "ReadUSB Error!", false},
        {ExchangeResult::CommFailed, "\t +  COMM Error!\r\n\t ▶ COMM End\r\n\t ->  Exit Download!\r\n", nullptr, true},
        {ExchangeResult::Finished, "\t ->  Exit Download!\r\n", nullptr, false},
        {kAlreadyReported, "\t +  Error!\r\n\t ->  Exit Download!\r\n", nullptr, false},
    };
    // Only Verify is set, so no ending counts chips.
    run->options = RunOptions::only(&RunOptions::checkVerify);
    for (const auto &c : cases) {
        // Resets the scripted box so sent() holds only this case's packets.
        call<void (*)()>("ScriptedBoxReset")();
        prompter.clear();
        const QByteArray before = logText();
        run->exchange.open();
        asOperation([&] { ChipCommands(*run).endRun(c.code); });
        EXPECT_EQ(logText().mid(before.size()), QByteArray(c.log));
        EXPECT_EQ(prompter.texts(), c.box ? QStringList{c.box} : QStringList{});
        EXPECT_EQ(sent().size(), c.commEnd ? 1u : 0u);
        EXPECT_FALSE(gate.isBusy());
    }
    // The display is restored once per case, five in all.
    EXPECT_EQ(display.restored, 5);
    EXPECT_TRUE(display.counters.empty()) << "no Program option, no count";
}

TEST_F(ChipCommandsTest, ChipsCountAsGoodOnlyAfterTheClosingCheck)
{
    run->options = RunOptions::only(&RunOptions::checkProgram);
    run->socketGood[3] = false;
    run->refused = true; // its files refused before anything was sent
    // A refused run counts nothing.
    ChipCommands(*run).endRun(kAlreadyReported);
    EXPECT_TRUE(display.counters.empty());
    run->refused = false;
    run->chipsTouched = true;
    // Touched chips with no closing check count as all failed: {7, 0, 7}.
    ChipCommands(*run).endRun(ExchangeResult::CommFailed);
    run->socketGood.fill(true);
    run->socketGood[3] = false;
    run->closingCheckDone = true;
    // After the closing check, six good sockets and socket 3 failed add {7, 6, 1}, giving {14, 6,
    // 8}.
    ChipCommands(*run).endRun(ExchangeResult::Finished);
    run->socketCount = 2;
    run->socketGood.fill(false);
    // With two sockets in use and both bad, two failures make {16, 6, 10}; the tally ends at the
    // same totals as the last display update.
    ChipCommands(*run).endRun(kAlreadyReported);
    EXPECT_EQ(display.counters, (std::vector<TallyCounts>{{7, 0, 7}, {14, 6, 8}, {16, 6, 10}}));
    EXPECT_EQ(tally.counts(), (TallyCounts{16, 6, 10}));
}

// A run that fails after it touched the chips leaves none of them known good: the sockets still
// shown good turn red with the step under way, as the counters count them.
TEST_F(ChipCommandsTest, AFailedRunMarksTheSocketsItLeftInDoubt)
{
    run->options = RunOptions::only(&RunOptions::checkProgram);
    run->chipsTouched = true;
    run->step = "Auto Prog";
    run->socketGood[2] = false;
    display.texts[2] = "Sector Erase  → ERROR!";
    // A read failure after the chips were touched repaints every socket still shown good with the
    // current step in red; socket 2 keeps its earlier error.
    ChipCommands(*run).endRun(ExchangeResult::ReadFailed);
    for (int s : {0, 1, 3, 4, 5, 6}) {
        EXPECT_EQ(display.texts[size_t(s)], "Auto Prog  → ERROR!") << s;
        EXPECT_EQ(display.colours[size_t(s)], colours::kFailed) << s;
    }
    EXPECT_EQ(display.texts[2], "Sector Erase  → ERROR!");
    EXPECT_EQ(display.counters, (std::vector<TallyCounts>{{7, 0, 7}}));
}

// A Program run whose box can't be opened counts every chip failed, at the open.
TEST_F(ChipCommandsTest, UnopenableLinkFailsEverySocket)
{
    // A default LinkDriver opens no box, so openLinkForRun fails.
    LinkDriver unbound;
    RunContext noBox(unbound, log, prompter, "Varnel", display, tally, records);
    noBox.options = RunOptions::only(&RunOptions::checkProgram);
    // beginRun starts the run whose record and counts are read below.
    noBox.beginRun();
    ChipCommands chip(noBox);
    EXPECT_FALSE(chip.openLinkForRun());
    EXPECT_EQ(prompter.texts(), QStringList{"Morwell USB Driver can't be Open!"});
    EXPECT_TRUE(logText().endsWith("Morwell USB Driver can't be Open!\r\n"));
    // The failure was already prompted, so endRun gets kAlreadyReported; every socket counts
    // failed and the record names Open Device as the failed step.
    chip.endRun(kAlreadyReported);
    EXPECT_EQ(noBox.goodSockets(), 0);
    EXPECT_EQ(display.counters, (std::vector<TallyCounts>{{7, 0, 7}}));
    EXPECT_EQ(display.texts[0], "Open Device  → ERROR!");
    EXPECT_EQ(noBox.record.sockets[6].failedStep, "Open Device");
    EXPECT_EQ(noBox.record.sockets[6].result, RunRecord::Result::Failed);
}
