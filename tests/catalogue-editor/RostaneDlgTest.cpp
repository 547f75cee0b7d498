/*
 * Exercises the editor dialog through its controls on the fixture's program file: the empty state
 * it opens in, its titles and column widths, what Load shows for whole, short and ragged catalogue
 * blocks, what Register writes and shows, and how it reports an over-long name, a missing program
 * and a failed write. Load and Register alternate: Load enables Register and disables itself, a
 * Register that writes switches them back, and a refused or failed one leaves Register enabled.
 * Tests that change the file underneath reopen the dialog or click Load again before checking.
 */
#include "tests/catalogue-editor/EditorFixture.h"
#include "tests/support/Readable.h"

#include <QHeaderView>

namespace {
using Rows = QList<QStringList>;

// Appends the five blank rows each load in these tests adds after the records.
Rows withBlankRows(Rows rows)
{
    for (int i = 0; i < 5; ++i)
        rows << kBlankRow;
    return rows;
}

const QStringList kOriole{"0x0005", "ORIOLE-128K", "16", "128", "0x22", "0x1C", "0x6E"};
const QStringList kKv208{"0x0001", "KV208", "16", "128", "0xAC", "0x00", "0x00"};
const QStringList kMini{"0x1005", "MINI-ORIOLE-128K", "16", "128", "0x22", "0x1C", "0x6E"};
} // namespace

class RostaneDlgTest : public EditorFixture {};

TEST_F(RostaneDlgTest, OpensEmptyWithItsHintBlueHeaderAndColumnShares)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Rostane");
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_TRUE(list()->isEmptyHintShown());
    EXPECT_EQ(list()->emptyHint(), "[Load] button click to view the Device List");
    EXPECT_EQ(list()->emptyHintColor(), QColor(0, 70, 220));
    EXPECT_EQ(list()->headerTextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(button(RostaneDlgId::Load)->isEnabled());
    EXPECT_FALSE(button(RostaneDlgId::Register)->isEnabled());

    QStringList titles;
    for (int c = 0; c < 7; ++c)
        titles << list()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"Device No.", "Device Name", "Info1(Sector Size[KB])", "Info2(Flash Size[KB])",
                                   "Info3(Chip ID)", "Info4(InterFlash Manuf-ID)", "Info4(InterFlash Dev-ID)"}));
    // The width less 6 is shared in fiftieths, the shares summing to 50; with integer division a
    // 506-pixel list gives column 0 a width of 4 * 500 / 50 = 40.
    const int w = list()->width() - 6;
    const int shares[] = {4, 6, 8, 8, 6, 9, 9};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(list()->columnWidth(c), shares[c] * w / 50) << c;
}

// Every title at the window's default size, and every name once loaded, is shown whole; a name
// as long as its field can be widens the window, which still fits the screen.
TEST_F(RostaneDlgTest, TitlesAndNamesAreShownWholeOnTheScreen)
{
    QList<DeviceCatalogueEntry> entries = sampleEntries();
    // A 21-byte name, the most its field takes, placed at row 0 since Load keeps block order.
    entries.insert(0, {0x0042, "MINI-ORIOLE-512K-EVAL", 64, 512, 0x22, 0x1C, 0x4F});
    setCatalogueBlock(DeviceCatalogue::encodeBlock(entries));
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(fitsOperatorScreen(dialog.get())) << dialog->width() << "x" << dialog->height();
    for (int c = 0; c < 7; ++c)
        EXPECT_TRUE(showsWholeTitle(list(), c)) << c;
    click(RostaneDlgId::Load);
    ASSERT_EQ(list()->text(0, 1), "MINI-ORIOLE-512K-EVAL");
    for (int r = 0; r < list()->rowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_TRUE(showsWholeCell(list(), r, c)) << r << "," << c;
    EXPECT_TRUE(fitsOperatorScreen(dialog.get())) << dialog->width() << "x" << dialog->height();
}

TEST_F(RostaneDlgTest, LoadShowsEveryRecordButTheLastAndFiveEditableBlankRows)
{
    open();
    click(RostaneDlgId::Load);
    EXPECT_EQ(rows(), withBlankRows({kOriole, kKv208, kMini}));
    // Row 7 is the last of the five blank rows after the three records.
    for (int c = 0; c < 7; ++c)
        EXPECT_TRUE(list()->isEditable(7, c));
    EXPECT_FALSE(button(RostaneDlgId::Load)->isEnabled());
    EXPECT_TRUE(button(RostaneDlgId::Register)->isEnabled());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(RostaneDlgTest, ShortOrRaggedBlocksShowOnlyTheirWholeRecordsBeforeTheLast)
{
    const QByteArray records = DeviceCatalogue::encodeBlock(sampleEntries());
    // Records are 48 bytes: an empty block shows nothing, one whole record is only the last and
    // stays hidden, 95 bytes hold one whole record and a ragged tail, and 164 bytes hold three
    // whole records of which the third counts as the last.
    const struct {
        QByteArray block;
        Rows shown;
    } cases[] = {
        {QByteArray(), {}},
        {records.left(48), {}},
        {records.left(95), {}},
        {records.left(3 * 48 + 20), {kOriole, kKv208}},
    };
    open();
    for (const auto &c : cases) {
        setCatalogueBlock(c.block);
        // Destroys the previous dialog before the next is built on the changed block.
        dialog = nullptr;
        open();
        click(RostaneDlgId::Load);
        EXPECT_EQ(rows(), withBlankRows(c.shown)) << c.block.size();
        // Register stays available even with no rows shown.
        EXPECT_TRUE(button(RostaneDlgId::Register)->isEnabled());
    }
}

TEST_F(RostaneDlgTest, RegisterWithoutEditsWritesTheRowsSortedWithAFreshTerminator)
{
    // Junk in the reserved bytes and the byte after the chip ID is not carried over.
    QByteArray block = DeviceCatalogue::encodeBlock(sampleEntries());
    // Bytes 33 and 40 fall in the first record, byte 174 in the fourth, the terminator.
    block[33] = 'r';
    block[40] = 'r';
    block[3 * 48 + 30] = 'r';
    setCatalogueBlock(block);
    const QByteArray before = programBytes();
    open();
    click(RostaneDlgId::Load);
    click(RostaneDlgId::Register);

    // Sorted by number: 0x0001, 0x0005, 0x1005, then a terminator built afresh.
    const QList<DeviceCatalogueEntry> sorted{sampleEntries()[1], sampleEntries()[0], sampleEntries()[2],
                                             DeviceCatalogueEntry::terminator()};
    const QByteArray written = DeviceCatalogue::encodeBlock(sorted);
    EXPECT_EQ(ProgramBlocks::read(programPath(), ProgramBlocks::kDevVer).data, written);
    // Same size block, so every other byte of the file sits where it was.
    QByteArray expected = before;
    expected.replace(before.indexOf(block), block.size(), written);
    EXPECT_EQ(programBytes(), expected);

    EXPECT_EQ(rows(), withBlankRows({kKv208, kOriole, kMini}));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "완료");
    EXPECT_EQ(prompter.shown()[0].caption, "Complete!");
    EXPECT_TRUE(button(RostaneDlgId::Load)->isEnabled());
    EXPECT_FALSE(button(RostaneDlgId::Register)->isEnabled());

    // From Written a new Load reads the file again.
    click(RostaneDlgId::Load);
    EXPECT_EQ(rows(), withBlankRows({kKv208, kOriole, kMini}));
}

TEST_F(RostaneDlgTest, TypedCellsAreReadBackAndShownAsWritten)
{
    open();
    click(RostaneDlgId::Load);
    type(0, 0, "10");      // ORIOLE-128K becomes 0x0010
    type(1, 2, "KB");      // KV208 sector size: letters only
    type(1, 3, "12KB");    // KV208 flash size: digits then letters
    type(2, 0, "1FFFF");   // MINI-ORIOLE-128K becomes 0xFFFF
    type(3, 1, "NEW ONE"); // first blank row
    type(3, 0, "0x0003");
    type(3, 4, "ab");
    EXPECT_FALSE(dialog->isHidden()) << "Enter ended the dialog";
    click(RostaneDlgId::Register);

    // 10 and 1FFFF read as hex, the latter cut to 0xFFFF; KB gives 0 and 12KB gives 12; ab gives
    // 0xAB; Register sorts the rows by number.
    EXPECT_EQ(rows(), withBlankRows({
                          {"0x0001", "KV208", "0", "12", "0xAC", "0x00", "0x00"},
                          {"0x0003", "NEW ONE", "0", "0", "0xAB", "0x00", "0x00"},
                          {"0x0010", "ORIOLE-128K", "16", "128", "0x22", "0x1C", "0x6E"},
                          {"0xFFFF", "MINI-ORIOLE-128K", "16", "128", "0x22", "0x1C", "0x6E"},
                      }));
    const QList<DeviceCatalogueEntry> onDisk =
        DeviceCatalogue::parseBlock(ProgramBlocks::read(programPath(), ProgramBlocks::kDevVer).data);
    // Four rows plus the terminator.
    ASSERT_EQ(onDisk.size(), 5);
    EXPECT_EQ(onDisk[3].name, "MINI-ORIOLE-128K");
    EXPECT_EQ(onDisk[3].number, 0xFFFF);
    EXPECT_EQ(onDisk[4], DeviceCatalogueEntry::terminator());
}

// A name an older catalogue wrote in the Korean code page reads with replacement characters;
// editing another row must not rewrite it.
TEST_F(RostaneDlgTest, NamesNoEditChangedAreWrittenBackByteForByte)
{
    const QByteArray codePageName("\xB0\xA1\xB3\xAA-KV208 \xC5\xB8\xB0\xD9 \xB1\xE2\xB1\xE2"); // 20 bytes
    QByteArray block = DeviceCatalogue::encodeBlock(sampleEntries());
    // Offset 48 + 2 is the name field of the second record, KV208's, after the record's first two
    // bytes.
    block.replace(48 + 2, codePageName.size(), codePageName);
    setCatalogueBlock(block);
    open();
    click(RostaneDlgId::Load);
    type(0, 0, "10"); // ORIOLE-128K becomes 0x0010; KV208's row is not touched
    click(RostaneDlgId::Register);
    ASSERT_EQ(prompter.texts(), QStringList{"완료"});
    const QByteArray written = ProgramBlocks::read(programPath(), ProgramBlocks::kDevVer).data;
    // The name field is 22 bytes, zero-padded after the 20 code-page bytes.
    EXPECT_EQ(written.mid(2, 22), codePageName.leftJustified(22, '\0')) << "KV208 sorts first";

    // An edited name is written as typed, in UTF-8.
    click(RostaneDlgId::Load);
    type(0, 1, "KV208");
    click(RostaneDlgId::Register);
    // Six bytes: the name and the zero after it.
    EXPECT_EQ(ProgramBlocks::read(programPath(), ProgramBlocks::kDevVer).data.mid(2, 6), QByteArray("KV208\0", 6));
}

TEST_F(RostaneDlgTest, ClearingTheThirdNameDropsItAndEveryRowBelow)
{
    open();
    click(RostaneDlgId::Load);
    type(3, 1, "FILLED BLANK");
    // Emptying row 2's name ends the list there, so the blank row filled below it is dropped too.
    type(2, 1, "");
    click(RostaneDlgId::Register);
    EXPECT_EQ(rows(), withBlankRows({kKv208, kOriole}));
    // Two rows and the terminator.
    EXPECT_EQ(DeviceCatalogue::parseBlock(ProgramBlocks::read(programPath(), ProgramBlocks::kDevVer).data).size(), 3);
}

TEST_F(RostaneDlgTest, ANameTooLongForItsFieldIsRefusedAndNothingChanges)
{
    const QByteArray before = programBytes();
    open();
    click(RostaneDlgId::Load);
    type(1, 1, "ABCDEFGHIJKLMNOPQRSTUV"); // 22 bytes
    click(RostaneDlgId::Register);
    ASSERT_EQ(prompter.shown().size(), 1);
    // 21 bytes is the most a name may hold, so 22 is refused; the file is untouched and the typed
    // text stays in its cell.
    EXPECT_TRUE(prompter.shown()[0].text.startsWith("Row 2: the Device Name \"ABCDEFGHIJKLMNOPQRSTUV\" is 22 bytes"));
    EXPECT_EQ(prompter.shown()[0].caption, "Error!");
    EXPECT_EQ(programBytes(), before);
    EXPECT_EQ(list()->text(1, 1), "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_TRUE(button(RostaneDlgId::Register)->isEnabled());
}

TEST_F(RostaneDlgTest, AMissingMainProgramFailsTheLoadWithBothMessages)
{
    QFile::remove(programPath());
    open();
    click(RostaneDlgId::Load);
    // Both messages show, the first with the Error! caption, the second with the window title.
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[0].text, "LoadLibrary Error!\r\n(Varnel)");
    EXPECT_EQ(prompter.shown()[0].caption, "Error!");
    EXPECT_EQ(prompter.shown()[1].text, "Device List Load Fail!");
    EXPECT_EQ(prompter.shown()[1].caption, "Rostane");
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_TRUE(button(RostaneDlgId::Load)->isEnabled());
    EXPECT_FALSE(button(RostaneDlgId::Register)->isEnabled());
}

TEST_F(RostaneDlgTest, AFailedWriteIsReportedInsteadOfDoneAndKeepsTheOldFile)
{
    open();
    click(RostaneDlgId::Load);
    type(0, 1, "RENAMED");

    // A block table damaged after the load: the write is refused and the file stays as it is.
    QByteArray damaged = programBytes();
    // Changes the first byte of the VRNLBLK2 marker after Load has already read the file.
    damaged[damaged.indexOf("VRNLBLK2")] = 'X';
    {
        QFile file(programPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    click(RostaneDlgId::Register);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Varnel file can not be written!\r\n("))
        << prompter.texts()[0].toStdString();
    EXPECT_EQ(programBytes(), damaged);
    EXPECT_EQ(list()->text(1, 1), "RENAMED") << "the rows are redisplayed sorted whatever the outcome";
    EXPECT_TRUE(button(RostaneDlgId::Register)->isEnabled());

    // The file gone altogether: it can't be opened for the update.
    prompter.clear();
    QFile::remove(programPath());
    click(RostaneDlgId::Register);
    EXPECT_EQ(prompter.texts(), QStringList({"Varnel file can not open!"}));
    // Register does not create the file again when it is missing.
    EXPECT_FALSE(QFile::exists(programPath()));
}

TEST_F(RostaneDlgTest, EnterNeverEndsTheDialogButEscDoes)
{
    open();
    // Return on the dialog and Enter on the focused Load button both leave it open; only Escape
    // closes it.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QTest::keyClick(button(RostaneDlgId::Load), Qt::Key_Enter);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}
