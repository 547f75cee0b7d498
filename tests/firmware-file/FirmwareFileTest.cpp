/*
 * Builds Intel HEX and S-record text with the recordfiles helpers and checks what firmware::parse
 * and firmware::load make of it: the lowest address as base, the bytes up to the last one with
 * gaps filled with 0xFF, and exact refusal messages that name the file and line. Format comes from
 * firmware::formatOfFile, which looks only at the extension, so record text under another name
 * loads as a binary from base 0. Each case asserts the result before dereferencing the image,
 * which is only there when loaded. A last case bounds peak resident memory while a large, sparse
 * hostile file loads.
 */
#include "firmware-file/DownloadImage.h"

#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using firmware::Format;
using recordfiles::hexRecord;
using recordfiles::srecRecord;

namespace {
// Intel HEX end-of-file record (type 01, no data); appended so a file counts as whole rather than
// cut short.
const QByteArray kEnd = hexRecord(1, 0, {});

// Each int is truncated to a char, so byte values 0..255 can be written as plain numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// Type 04 record whose two data bytes are the upper 16 address bits, high byte first: ela(0x0800)
// then data at offset 0x0100 places it at 0x08000100.
QByteArray ela(uint16_t upper)
{
    return hexRecord(4, 0, bytes({upper >> 8, upper & 0xFF}));
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when there is none.
qint64 statusBytes(const QByteArray &key)
{
    // Only Linux has this file; elsewhere open fails and the -1 makes the caller skip.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // A line reads like "VmHWM:   2048 kB"; after the key and colon the first trimmed field is in
    // kB, so 2048 gives 2097152 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
} // namespace

TEST(FirmwareFile, RecordFilesGiveTheirImage)
{
    // Expected outcome per case: the lowest address written and the bytes from there to the last
    // byte written.
    const struct {
        const char *what;
        Format format;
        QByteArray text;
        uint32_t base;
        QByteArray image;
    } cases[] = {
        {"data and end", Format::Hex, hexRecord(0, 0x0010, bytes({1, 2, 3, 4})) + kEnd, 0x10, bytes({1, 2, 3, 4})},
        {"extended linear address", Format::Hex, ela(0x0800) + hexRecord(0, 0x0100, bytes({0xAA})) + kEnd, 0x08000100,
         bytes({0xAA})},
        {"extended segment address", Format::Hex,
         hexRecord(2, 0, bytes({0x10, 0x00})) + hexRecord(0, 0x0004, bytes({0x55})) + kEnd, 0x10004, bytes({0x55})},
        {"start addresses ignored", Format::Hex,
         hexRecord(3, 0, bytes({0, 0, 1, 0})) + hexRecord(5, 0, bytes({8, 0, 0, 0})) + hexRecord(0, 0, bytes({7}))
             + kEnd,
         0, bytes({7})},
        {"gap filled with 0xFF", Format::Hex,
         hexRecord(0, 0x0002, bytes({1})) + hexRecord(0, 0x0005, bytes({2})) + kEnd, 2, bytes({1, 0xFF, 0xFF, 2})},
        {"out of order and overlapping with the same data", Format::Hex,
         hexRecord(0, 0x0004, bytes({5, 6})) + hexRecord(0, 0x0002, bytes({3, 4, 5})) + kEnd, 2, bytes({3, 4, 5, 6})},
        {"lower case, blanks, blank lines, text after the end", Format::Hex,
         "  " + hexRecord(0, 0, bytes({0xAB})).toLower() + "\n\r\n" + kEnd + "garbage", 0, bytes({0xAB})},
        {"last byte at the top of 32 bits", Format::Hex, ela(0xFFFF) + hexRecord(0, 0xFFFF, bytes({9})) + kEnd,
         0xFFFFFFFF, bytes({9})},
        {"S0 S1 S5 S9", Format::Srec,
         srecRecord(0, 0, "hdr") + srecRecord(1, 0x1234, bytes({1, 2})) + srecRecord(5, 1, {})
             + srecRecord(9, 0x1234, {}),
         0x1234, bytes({1, 2})},
        {"S2 S6 S8", Format::Srec,
         srecRecord(2, 0x123456, bytes({3})) + srecRecord(2, 0x123458, bytes({4})) + srecRecord(6, 2, {})
             + srecRecord(8, 0, {}),
         0x123456, bytes({3, 0xFF, 4})},
        {"S3 S7 at the top of 32 bits", Format::Srec, srecRecord(3, 0xFFFFFFFE, bytes({5, 6})) + srecRecord(7, 0, {}),
         0xFFFFFFFE, bytes({5, 6})},
        // A count that matches every data record proves the file whole without an end record.
        {"S1 and a matching S5, no end record", Format::Srec,
         srecRecord(0, 0, "hdr") + srecRecord(1, 0x0100, bytes({1, 2})) + srecRecord(1, 0x0102, bytes({3}))
             + srecRecord(5, 2, {}),
         0x0100, bytes({1, 2, 3})},
        {"S2 and a matching S6, no end record", Format::Srec,
         srecRecord(2, 0x123456, bytes({3})) + srecRecord(6, 1, {}) + "\r\n", 0x123456, bytes({3})},
        {"S3, a count, then the end record", Format::Srec,
         srecRecord(3, 0x08000000, bytes({4})) + srecRecord(5, 1, {}) + srecRecord(7, 0x08000000, {}), 0x08000000,
         bytes({4})},
        // Under a segment address a record's offset wraps within the segment; without one, or
        // under a linear address, it goes on past 0xFFFF.
        {"segment record wraps at 0xFFFF", Format::Hex,
         hexRecord(2, 0, bytes({0x10, 0x00})) + hexRecord(0, 0xFFFE, bytes({1, 2, 3, 4})) + kEnd, 0x10000,
         bytes({3, 4}) + QByteArray(0xFFFC, char(0xFF)) + bytes({1, 2})},
        {"linear record goes on past 0xFFFF", Format::Hex,
         ela(0x0001) + hexRecord(0, 0xFFFE, bytes({1, 2, 3, 4})) + kEnd, 0x1FFFE, bytes({1, 2, 3, 4})},
        {"no extended address goes on past 0xFFFF", Format::Hex, hexRecord(0, 0xFFFE, bytes({1, 2, 3, 4})) + kEnd,
         0xFFFE, bytes({1, 2, 3, 4})},
        {"empty data records below and above the data", Format::Hex,
         hexRecord(0, 0x0010, bytes({1})) + hexRecord(0, 0x0002, {}) + hexRecord(0, 0x0100, {}) + kEnd, 0x10,
         bytes({1})},
        {"empty S1 below an S2", Format::Srec,
         srecRecord(1, 0x0010, bytes({0xAA})) + srecRecord(2, 0x010000, bytes({1})) + srecRecord(1, 0x0002, {})
             + srecRecord(9, 0, {}),
         0x10, bytes({0xAA}) + QByteArray(0xFFEF, char(0xFF)) + bytes({1})},
        {"linear after segment no longer wraps", Format::Hex,
         hexRecord(2, 0, bytes({0x10, 0x00})) + ela(0x0001) + hexRecord(0, 0xFFFF, bytes({1, 2})) + kEnd, 0x1FFFF,
         bytes({1, 2})},
    };
    // Comparing hex strings makes a mismatch print readably; an empty data record adds no address,
    // so it never moves the base.
    for (const auto &c : cases) {
        const firmware::Loaded loaded = firmware::parse(c.text, c.format, "f");
        ASSERT_EQ(loaded.result, firmware::Loaded::Result::Loaded) << c.what << ": " << loaded.refusal.toStdString();
        EXPECT_EQ(loaded.image->format, c.format) << c.what;
        EXPECT_EQ(loaded.image->base, c.base) << c.what;
        EXPECT_EQ(loaded.image->bytes.toHex(), c.image.toHex()) << c.what;
    }
}

TEST(FirmwareFile, RefusalsNameFileAndLine)
{
    const QByteArray data = hexRecord(0, 0, bytes({1, 2}));
    QByteArray badSum = data;
    // The character before '\r' is the checksum's last hex digit; '0' becomes '1' and anything
    // else becomes '0', so the sum is wrong whatever it was.
    badSum[badSum.indexOf('\r') - 1] = badSum[badSum.indexOf('\r') - 1] == '0' ? '1' : '0';
    QByteArray badSrecSum = srecRecord(1, 0, bytes({1}));
    // The same change to the S-record's last character before its newline.
    badSrecSum[badSrecSum.indexOf('\n') - 1] = badSrecSum[badSrecSum.indexOf('\n') - 1] == '0' ? '1' : '0';
    // Line numbers count from 1 and include blank lines, and the name passed to parse is used
    // whatever the format, so S-record cases also say "f.hex".
    const struct {
        Format format;
        QByteArray text;
        const char *message;
    } cases[] = {
        {Format::Hex, data + badSum + kEnd, "f.hex:2: bad checksum"},
        {Format::Srec, srecRecord(0, 0, {}) + badSrecSum + srecRecord(9, 0, {}), "f.hex:2: bad checksum"},
        {Format::Hex, ":02000000G10FF\r\n" + kEnd, "f.hex:1: bad hex digit"},
        {Format::Srec, "S10400001X\n", "f.hex:1: bad hex digit"},
        {Format::Hex, data + hexRecord(6, 0, {}) + kEnd, "f.hex:2: unknown record type 06"},
        {Format::Srec, srecRecord(1, 0, bytes({1})) + "S4030000FC\n", "f.hex:2: unknown record type S4"},
        {Format::Hex, data + hexRecord(0, 1, bytes({9, 3})) + kEnd,
         "f.hex:2: data at 0x00000001 overlaps other data with different bytes"},
        {Format::Hex, data + ela(0xFFFF) + hexRecord(0, 0xFFFF, bytes({1, 2})) + kEnd,
         "f.hex:3: address beyond 32 bits"},
        {Format::Srec, srecRecord(3, 0xFFFFFFFF, bytes({1, 2})) + srecRecord(7, 0, {}),
         "f.hex:1: address beyond 32 bits"},
        {Format::Hex, data + QByteArray(1025, ' ') + "\n" + kEnd, "f.hex:2: line longer than 1024 bytes"},
        {Format::Hex, ela(0x0800) + kEnd, "f.hex: holds no data"},
        {Format::Srec, srecRecord(0, 0, "x") + srecRecord(9, 0, {}), "f.hex: holds no data"},
        {Format::Hex, data, "f.hex:1: no end record; the file may be cut short"},
        {Format::Srec, srecRecord(1, 0, bytes({1})) + "\n",
         "f.hex:2: no end record (S7, S8 or S9) and no record count (S5 or S6); the file may be cut short"},
        {Format::Srec, srecRecord(1, 0, bytes({1})) + srecRecord(5, 1, {}) + srecRecord(1, 1, bytes({2})),
         "f.hex:3: no end record (S7, S8 or S9), and data records follow the last record count (S5 or S6); the "
         "file may be cut short"},
        {Format::Hex, ":0300000001FC\r\n" + kEnd, "f.hex:1: record length does not match its byte count"},
        {Format::Hex, "01000000FF\r\n", "f.hex:1: record does not start with ':'"},
        {Format::Srec, srecRecord(1, 0, bytes({1})) + srecRecord(5, 2, {}) + srecRecord(9, 0, {}),
         "f.hex:2: record count 2 does not match the 1 data records before it"},
    };
    // A refusal must both set the result and carry the exact message text.
    for (const auto &c : cases) {
        const firmware::Loaded loaded = firmware::parse(c.text, c.format, "f.hex");
        EXPECT_EQ(loaded.result, firmware::Loaded::Result::Refused) << c.message;
        EXPECT_EQ(loaded.refusal.toStdString(), c.message);
    }
}

TEST(FirmwareFile, OverlapInLongRunNamesTheRecordsOwnLine)
{
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += hexRecord(0, uint16_t(i * 4), bytes({i, i, i, i}));
    text += hexRecord(0, 0x0015, bytes({0x77})) + kEnd;
    EXPECT_EQ(firmware::parse(text, Format::Hex, "a.hex").refusal.toStdString(),
              "a.hex:9: data at 0x00000015 overlaps other data with different bytes");
}

// Only the name decides: a file whose text reads like records is still a binary under another
// extension, and is programmed byte for byte.
TEST(FirmwareFile, FormatComesFromTheExtensionOnly)
{
    // Path checked alone, without any file on disk.
    const struct {
        const char *path;
        Format format;
    } cases[] = {
        {"a.bin", Format::Bin},  {"a.HEX", Format::Hex},  {"a.ihex", Format::Hex},  {"a.s19", Format::Srec},
        {"a.s28", Format::Srec}, {"a.S37", Format::Srec}, {"a.srec", Format::Srec}, {"a.mot", Format::Srec},
        {"a.dat", Format::Bin},  {"a", Format::Bin},      {"hex", Format::Bin},     {"a.hex.bin", Format::Bin},
    };
    // Only hex and ihex in any letter case give Hex, and s19, s28, S37, srec and mot give Srec;
    // the last extension alone decides, so "a.hex.bin" is Bin, and "hex" with no dot is Bin.
    for (const auto &c : cases)
        EXPECT_EQ(firmware::formatOfFile(c.path), c.format) << c.path;

    QTemporaryDir dir;
    const QByteArray hexText = hexRecord(0, 0x4010, bytes({1, 2, 3})) + kEnd;
    const QByteArray srecText = srecRecord(1, 0x4010, bytes({1, 2, 3})) + srecRecord(9, 0, {});
    // Valid record text under .dat and .img must come back unparsed: Bin, base 0, the file's bytes
    // exactly.
    for (const auto &[name, text] : {std::pair{"firmware.dat", hexText}, std::pair{"firmware.img", srecText}}) {
        const QString path = dir.filePath(name);
        writeFile(path, text);
        EXPECT_EQ(firmware::formatOfFile(path), Format::Bin) << name;
        const firmware::Loaded loaded = firmware::load(path);
        ASSERT_EQ(loaded.result, firmware::Loaded::Result::Loaded) << name;
        EXPECT_EQ(loaded.image->format, Format::Bin) << name;
        EXPECT_EQ(loaded.image->base, 0u) << name;
        EXPECT_EQ(loaded.image->bytes, text) << name;
    }
}

TEST(FirmwareFile, LoadsFilesAndNamesTheirPath)
{
    QTemporaryDir dir;
    const QString hex = dir.filePath("app.hex");
    writeFile(hex, ela(0x0800) + hexRecord(0, 0, bytes({1, 2})) + kEnd);
    const QString bin = dir.filePath("app.bin");
    writeFile(bin, bytes({1, 2}));
    const QString broken = dir.filePath("broken.srec");
    writeFile(broken, srecRecord(1, 0, bytes({1})) + "S1XX\n");

    // The ELA record puts offset 0 at 0x08000000, which becomes the base.
    const firmware::Loaded fromHex = firmware::load(hex);
    ASSERT_EQ(fromHex.result, firmware::Loaded::Result::Loaded);
    EXPECT_EQ(fromHex.image->format, Format::Hex);
    EXPECT_EQ(fromHex.image->base, 0x08000000u);
    const firmware::Loaded fromBin = firmware::load(bin);
    ASSERT_EQ(fromBin.result, firmware::Loaded::Result::Loaded);
    EXPECT_EQ(fromBin.image->format, Format::Bin);
    EXPECT_EQ(fromBin.image->base, 0u);
    EXPECT_EQ(fromBin.image->bytes, bytes({1, 2}));
    const firmware::Loaded refused = firmware::load(broken);
    EXPECT_EQ(refused.result, firmware::Loaded::Result::Refused);
    // load names the file by its path in native separators, followed by the line.
    EXPECT_EQ(refused.refusal, QDir::toNativeSeparators(broken) + ":2: bad hex digit");
    // A missing file and a directory both give Unreadable, not Refused.
    EXPECT_EQ(firmware::load(dir.filePath("missing.hex")).result, firmware::Loaded::Result::Unreadable);
    EXPECT_EQ(firmware::load(dir.path()).result, firmware::Loaded::Result::Unreadable);
}

// A hostile file of one-byte records, each away from the one before, once made the reader hold
// the text and a list of records many times the image they describe.
TEST(FirmwareFile, ReadingTakesMemoryOfTheOrderOfTheImage)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Skipped under sanitizers; their own allocations would swamp the reader's figure.
    GTEST_SKIP() << "a sanitizer's own bookkeeping hides the reader's";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.hex");
    {
        // 560,000 records of 15 bytes going down 16 bytes at a time: 8 MB of text, a 9 MB image.
        constexpr int kRecords = 560000;
        // Each record is ":01", four address digits, "00", one data byte, a checksum and "\r\n":
        // 15 characters.
        QByteArray text;
        text.reserve(kRecords * 15 + 64);
        // Starts at a value no real upper half here can have, so the first record gets its ELA;
        // records then go downward and a new ELA goes in only when the upper 16 bits change.
        uint16_t upper = 0xFFFF;
        for (int i = kRecords - 1; i >= 0; --i) {
            const uint32_t address = uint32_t(i) * 16;
            if (address >> 16 != upper) {
                upper = uint16_t(address >> 16);
                text += ela(upper);
            }
            text += hexRecord(0, uint16_t(address), bytes({i & 0xFF}));
        }
        // The text is built inside its own scope, so its buffer is freed before the baseline is
        // taken.
        writeFile(path, text + kEnd);
    }
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Baseline resident size, taken with the file already on disk.
    const qint64 before = statusBytes("VmRSS");
    if (before < 0 || !clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no peak memory figure to read here";
    // Sets the peak back to what is resident now.
    ASSERT_EQ(clearRefs.write("5"), 1);
    const firmware::Loaded loaded = firmware::load(path);
    // Growth of the peak during load alone.
    const qint64 peak = statusBytes("VmHWM") - before;
    ASSERT_EQ(loaded.result, firmware::Loaded::Result::Loaded) << loaded.refusal.toStdString();
    const qint64 image = loaded.image->bytes.size();
    // Highest address 559999*16 = 8959984, so the image spans 8959985 bytes.
    EXPECT_EQ(image, (560000 - 1) * 16 + 1);
    // Bound is image + 25% + 4 MiB, about 15.4 MB here; holding the whole 8.4 MB text beside the 9
    // MB image would already exceed it.
    EXPECT_LT(peak, image + image / 4 + (4 << 20))
        << "peak " << (peak >> 20) << " MB for an image of " << (image >> 20) << " MB";
}
