#include "firmware-file/DownloadImage.h"

#include "tests/support/SrecCat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void expectReadsAs(const QString &path, const sreccat::Blocks &blocks)
{
    const firmware::Loaded loaded = firmware::load(path);
    ASSERT_EQ(loaded.result, firmware::Loaded::Result::Loaded) << loaded.refusal.toStdString();
    EXPECT_EQ(loaded.image->base, blocks.first().first);
    EXPECT_TRUE(loaded.image->bytes == sreccat::imageOf(blocks));
}
} // namespace

// What SRecord's srec_cat writes from random images, in every HEX and S-record form, reads back as
// exactly its bytes at its addresses.
TEST(ConverterFiles, EveryFormSrecCatWritesReadsBackAsItsImage)
{
    ASSERT_FALSE(sreccat::program().isEmpty()) << "srec_cat not found: install Debian's srecord (scripts/test does)";
    QTemporaryDir dir;
    QRandomGenerator random(20261215);
    for (const sreccat::Variant &variant : sreccat::variants()) {
        const uint64_t top = variant.limit;
        const sreccat::Blocks cases[] = {
            sreccat::randomBlocks(random, 0, top, 1, 5000),
            sreccat::randomBlocks(random, top / 2, top, 4, 3000),
            // Across a 64 KB boundary, where segment and linear addresses change.
            {{uint32_t(std::min<uint64_t>(0x2FFE3, top - 0x100)), QByteArray(0x60, 'x')}},
            // Up to the last address the form has.
            {{uint32_t(top - 77), QByteArray(77, char(0xA5))}},
        };
        for (const sreccat::Blocks &blocks : cases) {
            SCOPED_TRACE(QStringLiteral("%1 at 0x%2").arg(variant.name).arg(blocks.first().first, 0, 16).toStdString());
            const QString path = dir.filePath(QStringLiteral("image.") + variant.extension);
            const QString error = sreccat::write(path, blocks, variant);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            expectReadsAs(path, blocks);
        }
    }
}

// Over 65535 data records srec_cat counts them in an S6 record; the file is read in blocks, so
// records straddle every block boundary.
TEST(ConverterFiles, ALargeFileCountedInAnS6RecordReadsBackAsItsImage)
{
    ASSERT_FALSE(sreccat::program().isEmpty()) << "srec_cat not found: install Debian's srecord (scripts/test does)";
    QTemporaryDir dir;
    QRandomGenerator random(7);
    QByteArray bytes(300000, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    const sreccat::Blocks image{{0x10001, bytes}};
    const QString path = dir.filePath("large.s28");
    const QString error =
        sreccat::write(path, image, {"S28 in 4-byte records", "s28", {"-Motorola", "-address-length=3", "-obs=4"}, 0});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray all = text.readAll();
    ASSERT_TRUE(all.contains("\nS6")) << "counted in an S6 record";
    ASSERT_FALSE(all.contains("\nS8")) << "no end record";
    expectReadsAs(path, image);
}
