/*
 * Tests the catalogue editor's plain functions: how hex and decimal cell texts read into numbers,
 * how an entry turns into cell texts, how rows collect into sorted entries or a refusal naming the
 * first row that doesn't fit, and the removal script built for a program path.
 */
#include "catalogue-editor/CatalogueRows.h"
#include "catalogue-editor/CellReading.h"
#include "catalogue-editor/ExitProcessing.h"

#include <gtest/gtest.h>

using namespace CatalogueRows;

namespace {
// A row of the seven columns; sizes default to "0" and the three ID cells are fixed.
QStringList row(const QString &number, const QString &name, const QString &sector = "0", const QString &flash = "0")
{
    return {number, name, sector, flash, "0x22", "0x1C", "0x6E"};
}
} // namespace

TEST(CellReadingTest, HexCellsReadLikeAnUnsignedHexConversion)
{
    // Leading blanks and a sign are taken, a 0x or 0X prefix is optional, reading stops at the
    // first non-hex character, a minus wraps modulo 2^32, and anything past 32 bits, of either
    // sign, reads as 0xFFFFFFFF.
    const struct {
        const char *text;
        uint32_t value;
    } cases[] = {
        {"10", 0x10},
        {"0x1f", 0x1F},
        {"0X1F", 0x1F},
        {"  +A", 0xA},
        {"1FFFF", 0x1FFFF},
        {"-1", 0xFFFFFFFF},
        {"-0x10", 0xFFFFFFF0},
        {"", 0},
        {"zz", 0},
        {"0x", 0},
        {"12G4", 0x12},
        {"123456789", 0xFFFFFFFF},
        {"-123456789", 0xFFFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readHexCell(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CellReadingTest, DecimalCellsReadDigitsUpToTheFirstOtherCharacterAndRefuseWhat32BitsCantHold)
{
    // Negative values wrap into 32 bits, so -2147483648 gives 0x80000000; only texts outside
    // -2147483648 to 4294967295 come back empty.
    const struct {
        const char *text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"128", 128u},
        {"12KB", 12u},
        {"KB", 0u},
        {"", 0u},
        {"  +7", 7u},
        {"-1", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readDecimalCell(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CatalogueRowsTest, CellTextsUseTheColumnFormatsWithSignedSizes)
{
    DeviceCatalogueEntry entry{0x1005, "MINI-ORIOLE-128K", 16, 0x80000000u, 0x22, 0x1C, 0x6E};
    // Sizes show as signed 32-bit values, so 0x80000000 reads -2147483648; numbers use four hex
    // digits and IDs two.
    EXPECT_EQ(cellTexts(entry),
              QStringList({"0x1005", "MINI-ORIOLE-128K", "16", "-2147483648", "0x22", "0x1C", "0x6E"}));
    EXPECT_EQ(cellTexts(DeviceCatalogueEntry{}), QStringList({"0x0000", "", "0", "0", "0x00", "0x00", "0x00"}));
}

TEST(CatalogueRowsTest, CollectingStopsAtTheFirstEmptyNameAndSortsByNumber)
{
    // The empty name of 0x0001 ends the list, so "Below the gap" is dropped; numbers read as hex
    // and are cut to 16 bits (1FFFF gives 0xFFFF, 10 gives 0x0010); rows with equal numbers keep
    // their input order.
    const Collected collected = collectRows({
        row("0x0006", "ORIOLE-512K", "64", "512"),
        row("0xFFFF", "Ordinary", "1", "2"),
        row("1FFFF", "Cut to 16 bits"),
        row("10", "Typed as 10", "12KB", "KB"),
        row("0x0006", "Second six"),
        row("0x0001", ""),
        row("0x0002", "Below the gap"),
    });
    ASSERT_TRUE(collected.refusal.isEmpty());
    QStringList names;
    QList<uint16_t> numbers;
    for (const DeviceCatalogueEntry &e : collected.entries) {
        names << e.name;
        numbers << e.number;
    }
    EXPECT_EQ(numbers, QList<uint16_t>({0x0006, 0x0006, 0x0010, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(names, QStringList({"ORIOLE-512K", "Second six", "Typed as 10", "Ordinary", "Cut to 16 bits"}));
    EXPECT_EQ(collected.entries[2].sectorSizeKB, 12u);
    EXPECT_EQ(collected.entries[2].flashSizeKB, 0u);
    EXPECT_EQ(collected.entries[0].chipId, 0x22);
    EXPECT_EQ(collected.entries[0].interFlashDevId, 0x6E);
}

TEST(CatalogueRowsTest, ANameOrSizeThatDoesNotFitRefusesTheListNamingTheRow)
{
    // Seven Korean syllables are 21 UTF-8 bytes: the most a name may hold.
    EXPECT_TRUE(collectRows({row("1", "가나다라마바사")}).refusal.isEmpty());

    // One over-long name refuses the whole list, leaving no entries at all.
    const Collected longName = collectRows({row("1", "KV208"), row("2", "가나다라마바사아")});
    EXPECT_TRUE(longName.entries.isEmpty());
    EXPECT_TRUE(longName.refusal.startsWith("Row 2: the Device Name \"가나다라마바사아\" is 24 bytes long"))
        << longName.refusal.toStdString();

    const Collected bigSize = collectRows({row("1", "KV208"), row("2", "X"), row("3", "Y", "1", "4294967296")});
    EXPECT_TRUE(bigSize.entries.isEmpty());
    EXPECT_TRUE(bigSize.refusal.startsWith("Row 3: Info2(Flash Size[KB]) \"4294967296\" is outside the 32-bit range"))
        << bigSize.refusal.toStdString();

    // Rows below the first empty name are never read, so they refuse nothing.
    EXPECT_TRUE(collectRows({row("1", ""), row("2", "가나다라마바사아")}).refusal.isEmpty());
}

TEST(RemovalScriptTest, WindowsScriptDeletesTheProgramUntilItIsGoneThenItself)
{
    // The script sits beside the program as Delete.bat, uses CRLF line ends, retries the delete
    // until the program is gone, then deletes itself; a path with no folder yields no script.
    const std::optional<RemovalScript> script = removalScriptFor(R"(C:\Tools\Rostane.exe)");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->path, R"(C:\Tools\Delete.bat)");
    EXPECT_EQ(script->text, ":Repeat\r\n"
                            "del \"C:\\Tools\\Rostane.exe\"\r\n"
                            "if exist \"C:\\Tools\\Rostane.exe\" goto Repeat\r\n"
                            "del \"C:\\Tools\\Delete.bat\"\r\n");
    EXPECT_FALSE(removalScriptFor("Rostane.exe"));
}
