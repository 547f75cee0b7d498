/*
 * Checks that checksum::ofFirmwareFile gives a firmware file the checksum of the image it loads
 * to, whatever record format it arrives in, and a plain file-content checksum for any other file.
 * It also checks how a file is reported when it is refused or cannot be read. Record files are
 * read in two passes, so progress runs to twice the file size, and a callback that returns false
 * abandons the read with no result.
 */
#include "checksum/FirmwareFileChecksum.h"

#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using checksum::FirmwareFileSum;
using firmware::Format;

namespace {
// One update over the whole buffer from kInitial, the same sum ofImage is expected to give for an
// image holding these bytes.
uint32_t crcOf(const QByteArray &bytes)
{
    return checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size()));
}
} // namespace

// Data starting inside a sector: the value is that of the image from its lowest address, the
// same for the binary of that image, and no sector can change it.
TEST(FirmwareFileChecksum, OneValueForEveryFormOfTheSameImage)
{
    QTemporaryDir dir;
    QByteArray image = patternBytes(3000);
    image.replace(1000, 50, QByteArray(50, char(0xFF)));
    // Two hex files joined, with the first one's end record cut out, leave a hole of 50 bytes at
    // 1000. The test expects that hole to count as the 0xFF bytes the image holds there.
    const QByteArray gapped = recordfiles::hexFile(0x8100, image.first(1000)).replace(":00000001FF\r\n", "")
                              + recordfiles::hexFile(0x8100 + 1050, image.sliced(1050));
    const QByteArray hexText = recordfiles::hexFile(0x8100, image);
    const struct {
        const char *name;
        QByteArray bytes;
        Format format;
        uint32_t value;
    } cases[] = {
        {"app.hex", gapped, Format::Hex, crcOf(image)},
        {"app.s37", recordfiles::srecFile(0x8100, image), Format::Srec, crcOf(image)},
        {"app.bin", image, Format::Bin, crcOf(image)},
        // Record text under another name is a binary: its value is the text's.
        {"app.dat", hexText, Format::Bin, crcOf(hexText)},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        const FirmwareFileSum sum = checksum::ofFirmwareFile(path);
        EXPECT_EQ(sum.result, FirmwareFileSum::Result::Read) << c.name;
        EXPECT_EQ(sum.format, c.format) << c.name;
        EXPECT_EQ(checksum::text(sum.value), checksum::text(c.value)) << c.name;
        // Loading the same file independently must give an image whose ofImage sum matches, so the
        // file sum and the image sum agree.
        const firmware::Loaded loaded = firmware::load(path);
        ASSERT_TRUE(loaded.image) << c.name;
        EXPECT_EQ(checksum::ofImage(*loaded.image), c.value) << c.name;
    }
}

TEST(FirmwareFileChecksum, RefusedAndUnreadableFilesHaveNoValue)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.hex");
    writeFile(broken, recordfiles::hexRecord(0, 0, "ab"));
    const FirmwareFileSum refused = checksum::ofFirmwareFile(broken);
    EXPECT_EQ(refused.result, FirmwareFileSum::Result::Refused);
    EXPECT_EQ(refused.refusal, QDir::toNativeSeparators(broken) + ":1: no end record; the file may be cut short");
    // A missing file is Unreadable whatever its extension, and so is a folder.
    for (const QString &path : {dir.filePath("missing.bin"), dir.filePath("missing.hex"), dir.path()})
        EXPECT_EQ(checksum::ofFirmwareFile(path).result, FirmwareFileSum::Result::Unreadable) << path.toStdString();
}

// A record file is read twice (once for where its data lies, once for the data), and progress
// covers both readings.
TEST(FirmwareFileChecksum, RecordFilesReportProgressAndCanBeAbandoned)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("app.s28");
    const QByteArray image = patternBytes(1 << 20);
    writeFile(path, recordfiles::srecFile(0x10000, image));
    const qint64 size = QFileInfo(path).size();

    qint64 lastDone = 0;
    const std::optional<FirmwareFileSum> sum = checksum::ofFirmwareFile(path, [&](qint64 done, qint64 total) {
        EXPECT_GT(done, lastDone);
        // The total is fixed at twice the file size from the first report, because both passes
        // count toward it.
        EXPECT_EQ(total, 2 * size);
        lastDone = done;
        return true;
    });
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->value, crcOf(image));
    EXPECT_EQ(lastDone, 2 * size);

    for (const qint64 stopAt : {qint64(1), size + 1}) {
        // With stopAt 1 the first report already returns false. With size + 1 the whole first
        // pass, ending at done == size, is allowed, and the first report of the second pass stops
        // it.
        EXPECT_EQ(checksum::ofFirmwareFile(path, [&](qint64 done, qint64) { return done < stopAt; }), std::nullopt)
            << stopAt;
    }
}
