/*
 * Checks the sample images the build writes into the device folder. Each of the six must have its
 * listed size, and a little-endian number and version in its first four bytes. Its body must not
 * be one repeated byte. The first kilobyte of each body must differ from the first image's.
 */
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(SampleImages, TheBuildWritesTheDeviceFolder)
{
    const QDir device(VARNEL_DEVICE_FOLDER);
    const struct {
        const char *file;
        uint16_t number;
        uint16_t version;
        int sizeKB;
    } images[] = {
        {"KV208.bin", 0x0001, 0x0100, 48},       {"ORIOLE-128K.bin", 0x0005, 0x0103, 64},
        {"ORIOLE-512K.bin", 0x0006, 0x0102, 96}, {"MINI-ORIOLE-128K.bin", 0x1005, 0x0100, 40},
        {"ORIOLE NAND.bin", 0x0007, 0x0101, 80}, {"Unknown-0042.bin", 0x0042, 0x0100, 16},
    };
    QList<QByteArray> bodies;
    for (const auto &image : images) {
        SCOPED_TRACE(image.file);
        QFile f(device.filePath(image.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), image.sizeKB * 1024);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData()), image.number);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 2), image.version);
        // The count of the body's first byte equals the body's length only when every body byte is
        // that one byte.
        EXPECT_NE(bytes.mid(4).count(bytes[4]), bytes.size() - 4) << "the body is not one repeated byte";
        bodies.append(bytes.mid(4, 1024));
    }
    // Each body is compared with the first one only, not with every other.
    for (qsizetype i = 1; i < bodies.size(); ++i)
        EXPECT_NE(bodies[i], bodies[0]) << "image bodies differ from each other";
}
