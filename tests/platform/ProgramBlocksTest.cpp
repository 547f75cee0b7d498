#include "platform/ProgramBlocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ProgramBlocks;

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// A program file of 1000 bytes carrying the catalogue (100 bytes) and a program (300 bytes).
struct ProgramFile {
    QTemporaryDir dir;
    QString path = dir.filePath("Varnel");
    QByteArray program = pattern(1000, 'p');
    QByteArray catalogue = pattern(100, 'c');
    QByteArray rostane = pattern(300, 'r');

    ProgramFile()
    {
        writeAll(path, program);
        EXPECT_TRUE(replace(path, kDevVer, catalogue));
        EXPECT_TRUE(replace(path, kDevUpdate, rostane));
    }
};
} // namespace

TEST(ProgramBlocks, BlocksAreFoundByTypeIdAndLanguage)
{
    ProgramFile file;
    EXPECT_EQ(read(file.path, kDevVer).data, file.catalogue);
    EXPECT_EQ(read(file.path, kDevUpdate).data, file.rostane);
    EXPECT_EQ(read(file.path, kDevVer).error, Error::None);
    EXPECT_EQ(read(file.path, kAutoUpdate).error, Error::NotFound);
    EXPECT_EQ(read(file.path, kDevVer, kRcData, 1033).error, Error::NotFound);
    EXPECT_EQ(read(file.path, kDevVer, 6).error, Error::NotFound);
    EXPECT_EQ(readAll(file.path).left(1000), file.program);
}

TEST(ProgramBlocks, ReplaceKeepsEveryOtherByteAndThePermissions)
{
    ProgramFile file;
    const auto permissions =
        QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    ASSERT_TRUE(QFile::setPermissions(file.path, permissions));
    const auto permissionsBefore = QFile::permissions(file.path);
    const QByteArray before = readAll(file.path);

    const QByteArray longer = pattern(576, 'n');
    ASSERT_TRUE(replace(file.path, kDevVer, longer));
    const QByteArray after = readAll(file.path);
    EXPECT_EQ(after.left(1000), file.program);
    EXPECT_EQ(after.mid(1000, 576), longer);
    EXPECT_EQ(after.mid(1576, 300), file.rostane);
    EXPECT_EQ(read(file.path, kDevUpdate).data, file.rostane);
    EXPECT_EQ(QFile::permissions(file.path), permissionsBefore);
    EXPECT_TRUE(QFile::permissions(file.path).testFlag(QFile::ExeOwner));

    // Putting the old block back gives the old file byte for byte.
    ASSERT_TRUE(replace(file.path, kDevVer, file.catalogue));
    EXPECT_EQ(readAll(file.path), before);
}

TEST(ProgramBlocks, FilesWithoutATableOrWithoutAFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    writeAll(plain, pattern(5000, 'x'));
    const QString tiny = dir.filePath("tiny");
    writeAll(tiny, "VRNLBLK1");
    EXPECT_EQ(read(plain, kDevVer).error, Error::NotFound);
    EXPECT_EQ(read(tiny, kDevVer).error, Error::NotFound);
    EXPECT_EQ(read(dir.filePath("missing"), kDevVer).error, Error::CannotOpen);

    QString why;
    EXPECT_FALSE(replace(dir.filePath("missing"), kDevVer, "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

TEST(ProgramBlocks, DamagedTablesAreRefusedAndNeverReadPastTheFile)
{
    // Trailer offsets from the end: programSize at -20 (8 bytes), entryCount at -12 (4 bytes);
    // the last entry's size at -24.
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
        Error expected;
    } cases[] = {
        {"block data cut short", [](QByteArray &b) { b.remove(1050, 1); }, Error::Damaged},
        {"block data grown", [](QByteArray &b) { b.insert(1050, 'z'); }, Error::Damaged},
        {"entry size past the end", [](QByteArray &b) { b[b.size() - 21] = char(0x7F); }, Error::Damaged},
        {"entry count past the start", [](QByteArray &b) { b[b.size() - 9] = char(0x40); }, Error::Damaged},
        {"program size past the end", [](QByteArray &b) { b[b.size() - 14] = 1; }, Error::Damaged},
        {"trailer cut", [](QByteArray &b) { b.chop(1); }, Error::NotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFile file;
        QByteArray bytes = readAll(file.path);
        c.damage(bytes);
        writeAll(file.path, bytes);

        EXPECT_EQ(read(file.path, kDevVer).error, c.expected);
        EXPECT_TRUE(read(file.path, kDevVer).data.isEmpty());
        if (c.expected == Error::Damaged) {
            QString why;
            EXPECT_FALSE(replace(file.path, kDevVer, "new", &why));
            EXPECT_TRUE(why.contains("damaged"));
            EXPECT_EQ(readAll(file.path), bytes);
        }
    }
}

TEST(ProgramBlocks, TheBuildEmbedsTheCatalogueIntoAProgram)
{
    // This test program is built with the catalogue block embedded, as Varnel is.
    const ReadResult block = read(QCoreApplication::applicationFilePath(), kDevVer);
    ASSERT_EQ(block.error, Error::None);
    EXPECT_EQ(block.data, readAll(VARNEL_CATALOGUE_BLOCK));
    EXPECT_EQ(block.data.size(), 576);
}
