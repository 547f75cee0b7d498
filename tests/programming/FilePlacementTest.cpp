/*
 * Tests where download files sit in a flash of sectors or blocks, and which layouts are refused.
 * FilePlace gives a file's start unit, address, span, unit count and next free unit, built either
 * at a given unit for binaries or at the address a record file holds. FileLayout::of or ofUnits
 * builds a layout from the flash. Its check takes the files and returns nothing or a refusal. The
 * refusal names the refused file's index and holds a fault that formats itself as varnelctl's
 * line, the download run's message and the log text.
 */
#include "programming/DownloadFile.h"
#include "programming/FilePlacement.h"

#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A flash of 8 sectors of 1 KB, as the download engine's tests use.
constexpr uint64_t kSector = 1024;
// Sector bytes, flash bytes and whole sectors; the flash bytes also bound what readDownloadFile
// accepts.
const FlashGeometry kFlash{1024, 8192, 8};

// Binaries sit at the sector they are given; HEX and S-record files at the sector of their lowest
// address, read from the file, their size counted from that sector's start.
TEST(FilePlacement, WhereEachKindOfFileSits)
{
    enum class Kind { Bin, Hex, Srec };
    const struct {
        const char *name;
        Kind kind;
        uint32_t where; // a binary's sector, a record file's lowest address
        int size;
        int64_t start;
        uint64_t address;
        uint64_t span;
        int64_t units;
    } cases[] = {
        {"binary in one sector", Kind::Bin, 2, 100, 2, 0x800, 100, 1},
        {"binary filling its sector", Kind::Bin, 2, 1024, 2, 0x800, 1024, 1},
        {"binary one byte into the next", Kind::Bin, 2, 1025, 2, 0x800, 1025, 2},
        {"HEX on a sector's start", Kind::Hex, 0x800, 1024, 2, 0x800, 1024, 1},
        {"HEX inside a sector", Kind::Hex, 0x810, 1008, 2, 0x810, 1024, 1},
        {"HEX inside a sector into the next", Kind::Hex, 0x810, 1009, 2, 0x810, 1025, 2},
        {"S-record on a sector's start", Kind::Srec, 0xC00, 10, 3, 0xC00, 10, 1},
        {"S-record inside a sector, over three", Kind::Srec, 0xFFF, 1026, 3, 0xFFF, 2049, 3},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray image = patternBytes(c.size);
        const QString path = dir.filePath(c.kind == Kind::Bin ? "f.bin" : c.kind == Kind::Hex ? "f.hex" : "f.srec");
        // A binary is written as the raw image, a record file as that image wrapped at c.where, so
        // reading any of them back must give the same bytes.
        writeFile(path, c.kind == Kind::Bin   ? image
                        : c.kind == Kind::Hex ? recordfiles::hexFile(c.where, image)
                                              : recordfiles::srecFile(c.where, image));
        const DownloadFileRead read = readDownloadFile(path, kFlash.flashBytes);
        ASSERT_EQ(read.result, DownloadFileRead::Result::Read);
        ASSERT_EQ(read.file.bytes, image);
        // placedByFile is set for record files, whose address comes from the file; binaries take
        // the case's sector.
        const FilePlace place = read.file.placedByFile
                                    ? FilePlace::atAddress(read.file.address, read.file.size(), kSector)
                                    : FilePlace::atUnit(c.where, read.file.size(), kSector);
        EXPECT_EQ(place.start, c.start);
        EXPECT_EQ(place.address(), c.address);
        EXPECT_EQ(place.end(), c.address + uint64_t(c.size));
        // The span counts from the start sector's first byte: HEX at 0x810 with 1009 bytes spans
        // 0x10 + 1009 = 1025, so 2 units; S-record at 0xFFF with 1026 bytes sits in sector 3,
        // 0x3FF into it, spanning 1023 + 1026 = 2049, so 3 units.
        EXPECT_EQ(place.span(), c.span);
        EXPECT_EQ(place.unitCount(), c.units);
        // The next file may start just past the last unit used: 2 + 2 = 4 for the 1025-byte binary
        // at sector 2.
        EXPECT_EQ(place.nextFree(), c.start + c.units);
    }
}

// Files in start order, each checked against the flash and the file before it, with the texts
// the download run and varnelctl show for its refusal.
TEST(FilePlacement, LayoutRefusals)
{
    // Binaries are placed by sector and record files by address, both over 1 KB sectors.
    const auto bin = [](int64_t sector, uint64_t size) { return FilePlace::atUnit(sector, size, kSector); };
    const auto records = [](uint64_t address, uint64_t size) { return FilePlace::atAddress(address, size, kSector); };
    const struct {
        const char *name;
        FlashGeometry flash;
        std::vector<FilePlace> files;
        size_t refused;
        const char *line;    // varnelctl's, of a file named f
        const char *message; // the download run's, of a file named f
        const char *log;
    } cases[] = {
        {"binary past the last sector",
         kFlash,
         {bin(0, 10), bin(8, 10)},
         1,
         "'f' starts at sector 8, past the last one (7).",
         "Start Sector Number를 기입하시오! (0~7)",
         "Start Sector Number is over!\r\n"},
        {"binary before the first sector",
         kFlash,
         {bin(-1, 10)},
         0,
         "'f' starts at sector -1, past the last one (7).",
         "Start Sector Number를 기입하시오! (0~7)",
         "Start Sector Number is over!\r\n"},
        {"binary inside the binary before it",
         kFlash,
         {bin(1, 10), bin(0, 1025)},
         0,
         "'f' starts at sector 1, inside the file before it (free from 2).",
         "Start Sector Number를 기입하시오!\r\n(2번째 Write File의 Start Sector Number는 2 이상이어야 함!!!)",
         "Start Sector Number is over!\r\n\t2번째 Write File의 Start Sector Number는 2 이상이어야 함!!!\r\n\r\n"},
        {"record file inside the binary before it",
         kFlash,
         {bin(0, 2000), records(0x7F0, 3)},
         1,
         "'f' starts at sector 1, inside the file before it (free from 2).",
         "Download Files overlap!\r\nf\r\n\r\nIts data start in sector 1, where the file before it ends (sector 1).",
         "Download Files overlap! <- f\r\n  -> Start Sector = 1, previous file ends in sector 1\r\n"},
        {"binary after a record file ending inside its sector",
         kFlash,
         {records(0x810, 0x3F0), bin(2, 1)},
         1,
         "'f' starts at sector 2, inside the file before it (free from 3).",
         "Start Sector Number를 기입하시오!\r\n(2번째 Write File의 Start Sector Number는 3 이상이어야 함!!!)",
         "Start Sector Number is over!\r\n\t2번째 Write File의 Start Sector Number는 3 이상이어야 함!!!\r\n\r\n"},
        {"binary past the end",
         kFlash,
         {bin(7, 1025)},
         0,
         "'f' (1025 bytes from sector 7) runs past the end of the flash.",
         "Download File runs past the end of the flash!\r\nf\r\n\r\n1025 byte from 0x01C00 end at 0x02001, "
         "Internal Flash Size = 8[KB]",
         "Download File runs past the end of the flash! <- f\r\n  -> Start Sector = 7, File Size = 1025, "
         "Internal Flash Size = 8192\r\n"},
        {"record file past the end, counted from its sector",
         kFlash,
         {records(0x1FF0, 32)},
         0,
         "'f' (1040 bytes from sector 7) runs past the end of the flash.",
         "Download File runs past the end of the flash!\r\nf\r\n\r\n32 byte from 0x01FF0 end at 0x02010, "
         "Internal Flash Size = 8[KB]",
         "Download File runs past the end of the flash! <- f\r\n  -> Start Sector = 7, File Size = 32, "
         "Internal Flash Size = 8192\r\n"},
        {"record file wholly past the flash",
         kFlash,
         {records(0x3000, 4)},
         0,
         "'f' (4 bytes from sector 12) runs past the end of the flash.",
         "Download File runs past the end of the flash!\r\nf\r\n\r\n4 byte from 0x03000 end at 0x03004, "
         "Internal Flash Size = 8[KB]",
         "Download File runs past the end of the flash! <- f\r\n  -> Start Sector = 12, File Size = 4, "
         "Internal Flash Size = 8192\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // check compares each file with the one before it in start order, but index is the refused
        // file's place in the list as given: in {bin(1, 10), bin(0, 1025)} the file at sector 0
        // covers sectors 0 and 1 and frees from 2, so the one given first, at sector 1, is
        // refused.
        const auto refusal = FileLayout::of(c.flash).check(c.files);
        ASSERT_TRUE(refusal);
        // For records(0x810, 0x3F0) the span is 0x10 + 0x3F0 = 1024, one unit, so the next file is
        // free from sector 3 and bin(2, 1) is refused.
        EXPECT_EQ(refusal->index, c.refused);
        // The unit word is passed in, "sector" here and "block" for a NAND. For records(0x1FF0,
        // 32) the line counts 1040 bytes from sector 7, 0x3F0 into it plus 32, while the message
        // and log give the file's own 32 bytes and its address range.
        EXPECT_EQ(refusal->fault.lineText("f", "sector"), QString::fromUtf8(c.line));
        EXPECT_EQ(refusal->fault.message("f"), QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->fault.logText("f"), QByteArray(c.log));
    }
}

TEST(FilePlacement, LayoutsTaken)
{
    const auto bin = [](int64_t sector, uint64_t size) { return FilePlace::atUnit(sector, size, kSector); };
    const auto records = [](uint64_t address, uint64_t size) { return FilePlace::atAddress(address, size, kSector); };
    // A flash of 8.5 sectors: its bytes, not its whole sectors, bound where a file may end, and a
    // record file may start in the part sector.
    const FlashGeometry partSector{1024, 8704, 8};
    const struct {
        const char *name;
        FlashGeometry flash;
        std::vector<FilePlace> files;
    } cases[] = {
        {"files back to back, given in any order", kFlash, {bin(2, 1024), records(0xC10, 0x3F0), bin(0, 2048)}},
        {"the whole flash", kFlash, {bin(0, 8192)}},
        {"binary into the part sector", partSector, {bin(7, 1536)}},
        {"record file in the part sector", partSector, {records(0x2000, 512)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Back to back once sorted: bin(0, 2048) takes sectors 0 and 1, bin(2, 1024) takes sector
        // 2, and records(0xC10, 0x3F0) spans 0x10 + 0x3F0 = 1024 bytes of sector 3.
        const auto refusal = FileLayout::of(c.flash).check(c.files);
        // The streamed text is built only when the expectation fails, so the refusal is
        // dereferenced only when there is one.
        EXPECT_FALSE(refusal) << refusal->fault.lineText("f", "sector").toStdString();
    }
}

// A NAND that reports blocks of 0 bytes holds no file: refused, never divided by.
TEST(FilePlacement, NoUnitsHoldNoFile)
{
    // Units of 0 bytes and 4 units: the file at block 1 is refused as running past the end rather
    // than divided by zero, and a record file's unit count comes out 0.
    const auto refusal = FileLayout::ofUnits(0, 4).check({FilePlace::atUnit(1, 100, 0)});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->fault.lineText("f", "block"), "'f' (100 bytes from block 1) runs past the end of the flash.");
    EXPECT_EQ(FilePlace::atAddress(0x1234, 100, 0).unitCount(), 0);
}

// A path is text, never a place for the numbers of the line around it.
TEST(FilePlacement, PathsKeepTheirPercentSigns)
{
    // 2000 bytes from sector 7 run past the 8192-byte flash, so the line quotes the path.
    const auto refusal = FileLayout::of(kFlash).check({FilePlace::atUnit(7, 2000, kSector)});
    ASSERT_TRUE(refusal);
    // The path's %2 and %3 come out as written, not replaced by the sector or the size in the
    // line.
    EXPECT_EQ(refusal->fault.lineText("fw%2%3.bin", "sector"),
              "'fw%2%3.bin' (2000 bytes from sector 7) runs past the end of the flash.");
}
