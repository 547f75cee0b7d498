/*
 * Checks the device catalogue: decoding and encoding the shipped block of twelve 48-byte records,
 * the layout of one record, and lookup by number with the terminator entry as the answer for
 * anything unknown. It also covers name truncation, byte-for-byte round trips of names that aren't
 * UTF-8, and loading the kDevVer block from a program file with one error prompt on each failure.
 * The helpers build entries and catalogues directly through setEntries, so most tests never touch
 * a file. Only the load test writes ELF programs into a temporary folder and patches blocks into
 * them with ProgramBlocks.
 */
#include "catalogue/DeviceCatalogue.h"
#include "platform/ProgramBlocks.h"
#include "tests/support/MinimalElf.h"
#include "tests/support/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// If the file named by VARNEL_CATALOGUE_BLOCK can't be opened, readAll yields an empty array, and
// the size assertion in the first test then catches it.
QByteArray shippedBlock()
{
    QFile f(VARNEL_CATALOGUE_BLOCK);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Arguments go in aggregate order: number, name (taken as UTF-8), the two sizes, chip ID, then the
// two flash IDs.
DeviceCatalogueEntry entry(uint16_t number, const char *name, uint32_t sector, uint32_t flash, uint8_t chip,
                           uint8_t manuf, uint8_t dev)
{
    return {number, QString::fromUtf8(name), sector, flash, chip, manuf, dev};
}

// Builds a catalogue without any file, so lookups can be tried on hand-made lists, including lists
// with duplicates or with no terminator.
DeviceCatalogue catalogueOf(QList<DeviceCatalogueEntry> entries)
{
    DeviceCatalogue catalogue;
    catalogue.setEntries(std::move(entries));
    return catalogue;
}
} // namespace

TEST(DeviceCatalogue, TheShippedBlockHoldsTheTwelveRecords)
{
    const QList<DeviceCatalogueEntry> expected = {
        entry(0x0001, "KV208", 16, 128, 0xAC, 0x00, 0x00),
        entry(0x0002, "KV208 NAND", 0, 0, 0xAC, 0x00, 0x00),
        entry(0x0003, "Falco NAND", 0, 0, 0x00, 0x00, 0x00),
        entry(0x0004, "RZB NAND", 0, 0, 0x00, 0x00, 0x00),
        entry(0x0005, "ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E),
        entry(0x0006, "ORIOLE-512K", 64, 512, 0x22, 0x1C, 0x4F),
        entry(0x0007, "ORIOLE NAND", 0, 0, 0x00, 0x00, 0x00),
        entry(0x0008, "ORIOLE-128K-A", 4, 128, 0x22, 0x1C, 0xD5),
        entry(0x1005, "MINI-ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E),
        entry(0x1006, "MINI-ORIOLE-512K", 64, 512, 0x22, 0x1C, 0x4F),
        entry(0x8000, "Norvik A1", 64, 512, 0xAC, 0x00, 0x00),
        entry(0xFFFF, "Not Registered!", 0, 0, 0x00, 0x00, 0x00),
    };
    const QByteArray block = shippedBlock();
    // 576 bytes is exactly twelve 48-byte records, with no partial record left over.
    ASSERT_EQ(block.size(), 576);
    // Parsing and encoding must be inverses: the block decodes to the expected list, and that list
    // encodes back to identical bytes.
    EXPECT_EQ(DeviceCatalogue::parseBlock(block), expected);
    EXPECT_EQ(DeviceCatalogue::encodeBlock(expected), block);

    // Record 5 byte for byte: number, name, sizes, chip ID, reserved zero, the two flash IDs.
    QByteArray oriole(48, '\0');
    // The number is little-endian, so 0x0006 is stored as bytes 06 00, and the name follows at
    // offset 2; the rest of the 22-byte name field stays zero.
    oriole.replace(0, 13, QByteArray("\x06\x00ORIOLE-512K", 13));
    // From offset 24, the sector size 64 (0x40) and the flash size 512 (0x0200) follow as
    // little-endian 32-bit values. Then come the chip ID at 32, a zero at 33 and the two flash IDs
    // at 34 and 35; bytes 36 to 47 stay zero.
    oriole.replace(24, 12, QByteArray("\x40\0\0\0\x00\x02\0\0\x22\0\x1C\x4F", 12));
    // Index 5 starts at 5 * 48 = 240, which is the sixth entry of the expected list.
    EXPECT_EQ(block.mid(5 * 48, 48), oriole);
}

TEST(DeviceCatalogue, APartialRecordAtTheEndIsIgnored)
{
    const QByteArray block = shippedBlock();
    // Four extra bytes don't make a thirteenth record, because parsing takes only whole 48-byte
    // records.
    EXPECT_EQ(DeviceCatalogue::parseBlock(block + QByteArray(4, '\x11')).size(), 12);
    // 47 bytes is one byte short of a record, so nothing is parsed.
    EXPECT_EQ(DeviceCatalogue::parseBlock(block.left(47)).size(), 0);
}

TEST(DeviceCatalogue, FindByNumber)
{
    const DeviceCatalogue shipped = catalogueOf(DeviceCatalogue::parseBlock(shippedBlock()));
    EXPECT_EQ(shipped.findByNumber(0x0006).name, "ORIOLE-512K");
    // An unknown number gets the terminator entry back rather than an error.
    EXPECT_EQ(shipped.findByNumber(0x1234), DeviceCatalogueEntry::terminator());
    // Whether 0xFFFF is matched in the list or falls through to the fallback, the answer equals
    // terminator().
    EXPECT_EQ(shipped.findByNumber(0xFFFF), DeviceCatalogueEntry::terminator());
    // Zero isn't in the list either, so it gets the terminator's name.
    EXPECT_EQ(shipped.findByNumber(0x0000).name, "Not Registered!");

    const DeviceCatalogue twice =
        catalogueOf({entry(0x0005, "FIRST", 1, 2, 3, 4, 5), entry(0x0005, "SECOND", 6, 7, 8, 9, 10),
                     DeviceCatalogueEntry::terminator()});
    // When two entries share a number, the earlier one wins.
    EXPECT_EQ(twice.findByNumber(0x0005).name, "FIRST");
}

TEST(DeviceCatalogue, AListWithoutTerminatorStillAnswersNotRegistered)
{
    // This list has no terminator entry, yet an unknown number still gets terminator(), so the
    // fallback doesn't depend on the list's last entry.
    const DeviceCatalogue noEnd = catalogueOf({entry(0x0001, "KV208", 16, 128, 0xAC, 0, 0)});
    EXPECT_EQ(noEnd.findByNumber(0x0001).name, "KV208");
    EXPECT_EQ(noEnd.findByNumber(0x0002), DeviceCatalogueEntry::terminator());
    // A default catalogue has no entries at all and answers the same way.
    EXPECT_EQ(DeviceCatalogue().findByNumber(0x0005), DeviceCatalogueEntry::terminator());
}

TEST(DeviceCatalogue, RecordsNeverOverrunTheNameField)
{
    DeviceCatalogueEntry longName = entry(0x0009, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 2, 3, 4, 5);
    QByteArray record = longName.toRecord();
    ASSERT_EQ(record.size(), 48);
    // The 26-letter name is cut to 21 bytes, so the field's last byte, at offset 23, stays a zero
    // terminator.
    EXPECT_EQ(record.mid(2, 22), QByteArray("ABCDEFGHIJKLMNOPQRSTU\0", 22));
    // Reading the record back gives the cut name, not the original.
    EXPECT_EQ(DeviceCatalogueEntry::fromRecord(record.constData()).name, "ABCDEFGHIJKLMNOPQRSTU");
    // The sector size still lands at offset 24, so the long name didn't shift the later fields.
    EXPECT_EQ(record.mid(24, 4), QByteArray("\x01\0\0\0", 4));

    // Seven three-byte syllables make 21 bytes; an eighth does not fit and is left out whole.
    const QString korean = QString::fromUtf8("가나다라마바사아");
    longName.name = korean;
    record = longName.toRecord();
    // Truncation keeps whole UTF-8 characters: the seven syllables (21 bytes) come back intact,
    // with no broken trailing byte.
    EXPECT_EQ(DeviceCatalogueEntry::fromRecord(record.constData()).name, korean.left(7));
    // Offset 23, the field's last byte, is the zero terminator.
    EXPECT_EQ(record[23], '\0');

    // A name field without any zero byte ends at the field's end.
    record.replace(2, 22, QByteArray(22, 'N'));
    // Reading stops after 22 bytes instead of running on into the sector size at offset 24.
    EXPECT_EQ(DeviceCatalogueEntry::fromRecord(record.constData()).name, QString(22, 'N'));
}

// A name that isn't UTF-8 (the Korean code page) is shown with replacement characters but goes
// back byte for byte, also filling the whole field, until the name is changed.
TEST(DeviceCatalogue, NamesThatAreNotUtf8RoundTripByteForByte)
{
    QByteArray record = entry(0x0009, "X", 1, 2, 3, 4, 5).toRecord();
    // There are two stored names: four bytes that aren't valid UTF-8, and 22 such bytes that fill
    // the field with no zero at all.
    for (const QByteArray &stored : {QByteArray("\xB0\xA1\xB3\xAA"), QByteArray(22, '\xB0')}) {
        // leftJustified pads the short name with zeros to the field's 22 bytes, as it would sit in
        // a stored record.
        record.replace(2, 22, stored.leftJustified(22, '\0'));
        DeviceCatalogueEntry read = DeviceCatalogueEntry::fromRecord(record.constData());
        EXPECT_TRUE(read.name.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(read.storedName, stored);
        // While the name is untouched, toRecord writes storedName back instead of re-encoding the
        // replacement characters.
        EXPECT_EQ(read.toRecord(), record);
        read.name = "가";
        // Once the name changes, the record takes its UTF-8 bytes instead: three for the syllable,
        // then a zero.
        EXPECT_EQ(read.toRecord().mid(2, 4), QByteArray("가\0", 4));
    }
    // A name that read as valid UTF-8 keeps no storedName.
    EXPECT_TRUE(
        DeviceCatalogueEntry::fromRecord(entry(1, "가나", 1, 2, 3, 4, 5).toRecord().constData()).storedName.isEmpty());
}

TEST(DeviceCatalogue, LoadReadsTheBlockOrReportsWhyNot)
{
    QTemporaryDir dir;
    // The freshly made program file holds no catalogue block, so loading it fails with the
    // no-block message.
    const QString program = dir.filePath("Varnel");
    {
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write(minimal_elf::make("program bytes"));
    }
    const QString damaged = dir.filePath("Damaged");
    ASSERT_TRUE(QFile::copy(program, damaged));
    // The damaged copy first gets a proper catalogue block, so that only the truncation below
    // makes it fail.
    ASSERT_TRUE(ProgramBlocks::replace(damaged, ProgramBlocks::kDevVer, shippedBlock()));
    {
        QFile f(damaged);
        f.open(QIODevice::ReadWrite);
        QByteArray bytes = f.readAll();
        bytes.chop(1); // cut short: the section header table no longer fits in the file
        // Emptying the file and writing it again keeps every byte except the last.
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }

    // Each failing load must leave this earlier list unchanged.
    const QList<DeviceCatalogueEntry> before = {entry(0x0001, "KV208", 16, 128, 0xAC, 0, 0)};
    const struct {
        const char *what;
        QString file;
        QString message;
    } failures[] = {
        {"no program file", dir.filePath("Missing"), "LoadLibrary Error!\r\n(Missing)"},
        {"no block table", program, "FindResource Error!(IDR_DEV_VER)"},
        {"damaged block table", damaged, "FindResource Error!(IDR_DEV_VER)"},
    };
    // Each failure must return false and show exactly one prompt, captioned Error!, with the
    // message for that case.
    for (const auto &f : failures) {
        SCOPED_TRACE(f.what);
        ScriptedPrompter prompter;
        DeviceCatalogue catalogue = catalogueOf(before);
        EXPECT_FALSE(catalogue.load(f.file, prompter));
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text, f.message);
        EXPECT_EQ(prompter.shown()[0].caption, "Error!");
        // A failed load keeps the entries the catalogue had instead of clearing them.
        EXPECT_EQ(catalogue.entries(), before);
    }

    ScriptedPrompter prompter;
    // A block of a different kind doesn't satisfy load; only a kDevVer block does.
    ASSERT_TRUE(ProgramBlocks::replace(program, ProgramBlocks::kAutoUpdate, "freshet"));
    DeviceCatalogue catalogue;
    EXPECT_FALSE(catalogue.load(program, prompter));
    EXPECT_EQ(prompter.texts(), QStringList{"FindResource Error!(IDR_DEV_VER)"});

    // clear() empties the prompter's record, so the checks below see only new prompts.
    prompter.clear();
    // With the shipped block in place, load succeeds without a prompt and replaces the empty list
    // with the twelve records.
    ASSERT_TRUE(ProgramBlocks::replace(program, ProgramBlocks::kDevVer, shippedBlock()));
    EXPECT_TRUE(catalogue.load(program, prompter));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(catalogue.entries().size(), 12);
    EXPECT_EQ(catalogue.findByNumber(0x1005).name, "MINI-ORIOLE-128K");
}
