/*
 * Checks two kinds of diagnosis text. The first is SocketYield's mark over a socket's most recent
 * chip results, with the warning and tooltip drawn from it. The second is compareReadBack, which
 * compares a verify miss's read-back bytes with the file's bytes, and readBackText, which explains
 * what it found. Both tests are tables whose rows are checked one by one against the code under
 * test.
 */
#include "programming/SocketYieldText.h"
#include "programming/VerifyDiagnosis.h"

#include <gtest/gtest.h>

// Three failures among a socket's last five chips mark it; older ones drop out of the window.
TEST(SocketYield, MarkedWhileThreeOfTheLastFiveFailed)
{
    const struct {
        const char *chips; // oldest first: G good, F failed
        bool marked;
    } cases[] = {
        {"", false},     {"FF", false},     {"FFF", true},      {"FGFGF", true},
        {"FFFGG", true}, {"FFFGGG", false}, {"GGGGGFF", false}, {"FFFFFFFFGG", true},
    };
    // Row "FFFFFFFFGG": the last five are F F F G G, three failures, so it is marked although five
    // older failures have left the window. Row "GGGGGFF": the last five hold only two failures, so
    // it is not marked.
    for (const auto &c : cases) {
        SocketYield yield;
        for (const char *chip = c.chips; *chip; ++chip)
            yield.add(*chip == 'G');
        EXPECT_EQ(yield.needsCheck(), c.marked) << c.chips;
        EXPECT_EQ(socketYieldText(yield).startsWith("⚠ check socket: "), c.marked) << c.chips;
    }
    SocketYield yield;
    // Good, failed, failed, good, failed: three of the last five failed, and the totals since
    // Reset are 2 good and 3 failed.
    for (bool good : {true, false, false, true, false})
        yield.add(good);
    EXPECT_EQ(socketYieldText(yield), "⚠ check socket: 2 good, 3 failed");
    EXPECT_EQ(socketYieldToolTip(4, yield), "PACK-4: 2 good, 3 failed since Reset\n"
                                            "3 of its last 5 chips failed: check the socket, not the chips.");
}

// The first byte unlike the file is found, and its bits say which step let it through.
TEST(VerifyDiagnosis, ReadBackNamesTheFirstDifferingByteAndWhatItsBitsSuggest)
{
    // The miss covers four file bytes from 0x3E, so its range is 0x3E to 0x41, as the AsFile and
    // Unreadable texts show.
    const VerifyMiss miss{0x3E, QByteArray("\xB4\x10\xF0\x0F", 4)};
    const struct {
        QByteArray read;
        RunRecord::ReadBack readBack;
        uint32_t address;
        const char *text;
    } cases[] = {
        {QByteArray("\xB4\x10\xF0\x0F", 4), RunRecord::ReadBack::AsFile, 0,
         "MASTER Verify Error in 0003E~00041: reads back as the file (the chip refused the verify)"},
        {QByteArray("\xFF\x10\xF0\x0F", 4), RunRecord::ReadBack::Differs, 0x3E,
         "MASTER Verify Error at 0x0003E: expected 0xB4, read 0xFF - holds bits the file clears (not programmed?)"},
        {QByteArray("\xB4\x00\xF0\x0F", 4), RunRecord::ReadBack::Differs, 0x3F,
         "MASTER Verify Error at 0x0003F: expected 0x10, read 0x00 - lacks bits the file sets (not erased?)"},
        {QByteArray("\xB4\x10\x0F\x0F", 4), RunRecord::ReadBack::Differs, 0x40,
         "MASTER Verify Error at 0x00040: expected 0xF0, read 0x0F - holds bits the file clears and lacks bits "
         "it sets"},
        {QByteArray("\xB4\x10", 2), RunRecord::ReadBack::Unreadable, 0,
         "MASTER Verify Error in 0003E~00041: can't be read back"},
    };
    // In the Differs rows only one byte differs, and its address is 0x3E plus its index. For
    // example, 0xB4 read as 0xFF holds the bits 0x4B that the file clears, and 0x10 read as 0x00
    // lacks bit 0x10.
    for (const auto &c : cases) {
        const ReadBackFinding finding = compareReadBack(miss, &c.read);
        EXPECT_EQ(finding.readBack, c.readBack) << c.text;
        // Only a Differs finding carries a difference; AsFile and Unreadable speak of the whole
        // range.
        EXPECT_EQ(finding.difference.has_value(), c.readBack == RunRecord::ReadBack::Differs) << c.text;
        if (finding.difference) {
            EXPECT_EQ(finding.difference->address, c.address);
        }
        EXPECT_EQ(readBackText(0, miss, finding), c.text);
    }
    // A null read-back counts as unreadable, the same as a read shorter than the miss.
    EXPECT_EQ(compareReadBack(miss, nullptr).readBack, RunRecord::ReadBack::Unreadable);
}
