/*
 * Checks prepareNandDownload, which takes the three file slots of a NandState and one flag per
 * slot. It loads each checked slot's file into that slot's content and size, and returns an empty
 * string on success or the first user message on failure. Slots are handled in order and the first
 * problem ends the run; the File2 error arrives with File1 already loaded. The files are made in a
 * temporary directory, and the record files come from the recordfiles helpers.
 */
#include "nand/DownloadPreparation.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file of `data` named `name` in `dir`, by its path.
QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    writeFile(dir.filePath(name), data);
    return dir.filePath(name);
}
} // namespace

TEST(DownloadPreparation, LoadsCheckedRowsAndStopsAtTheFirstProblem)
{
    QTemporaryDir dir;
    NandState state;
    // With the last argument false, nothing checked is itself an error; with it true, nothing
    // checked succeeds.
    EXPECT_EQ(prepareNandDownload(state, {false, false, false}, false),
              "Download File & FAT Start Block Number are not selected!");
    EXPECT_EQ(prepareNandDownload(state, {false, false, false}, true), QString());

    // Checked but never chosen.
    EXPECT_EQ(prepareNandDownload(state, {true, false, false}, false), "File1 Open Error!");

    state.fileSlots[0].path = makeFile(dir, "a.bin", "abc");
    state.fileSlots[1].path = dir.filePath("gone.bin");
    state.fileSlots[2].path = makeFile(dir, "empty.bin", {});
    EXPECT_EQ(prepareNandDownload(state, {true, true, false}, false), "File2 Open Error!");
    EXPECT_EQ(state.fileSlots[0].content, QByteArray("abc"));
    EXPECT_EQ(state.fileSlots[0].size, 3u);
    EXPECT_EQ(prepareNandDownload(state, {false, false, true}, false),
              "File3 is empty (0 byte)!\r\nChoose a file to download.");
    EXPECT_EQ(prepareNandDownload(state, {true, false, false}, true), QString());
}

TEST(DownloadPreparation, RefusesSpecialAndOversizedFiles)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.bin");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A writer keeps a wrongly opened pipe from blocking the test; it must not be opened at all.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bin"));
    // Resizing an empty file makes it sparse, so files of 4 GiB take no real disk space.
    auto sparse = [&](const QString &name, qint64 size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
        return f.fileName();
    };
    // Both exactly 4 GiB and 4 GiB + 100 are refused, so the limit excludes 4 GiB itself.
    const qint64 fourGiB = qint64(1) << 32;
    struct Case {
        QString path;
        QString message;
    };
    const QString special = "File2 is not a regular file!\r\nChoose a file to download.";
    const QString large = "File2 is too large (4 GB or more)!\r\nChoose a file smaller than 4 GB.";
    const Case cases[] = {
        {pipe, special},
        {"/dev/zero", special},
        {dir.filePath("folder.bin"), special},
        {sparse("big.bin", fourGiB + 100), large},
        {sparse("four.bin", fourGiB), large},
    };
    for (const Case &c : cases) {
        NandState state;
        state.fileSlots[1].path = c.path;
        EXPECT_EQ(prepareNandDownload(state, {false, true, false}, false), c.message) << c.path.toStdString();
        // A refused file leaves the slot's content empty.
        EXPECT_TRUE(state.fileSlots[1].content.isEmpty());
    }
    ::close(writer);
}

TEST(DownloadPreparation, RecordFilesGoDownAsTheirImageFromTheirLowestAddress)
{
    QTemporaryDir dir;
    QByteArray image(700, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 3);
    NandState state;
    state.fileSlots[0].path = makeFile(dir, "fs.bin", image);
    // The same 700 bytes as a raw file, a hex record file based at 0x20000 and an S-record file
    // based at 0x4400 must all load as the same image; record addresses only place bytes relative
    // to the lowest one.
    state.fileSlots[1].path = makeFile(dir, "fs.hex", recordfiles::hexFile(0x20000, image));
    state.fileSlots[2].path = makeFile(dir, "fs.s28", recordfiles::srecFile(0x4400, image));
    ASSERT_EQ(prepareNandDownload(state, {true, true, true}, false), QString());
    for (const NandFileSlot &slot : state.fileSlots) {
        EXPECT_EQ(slot.content, image) << slot.path.toStdString();
        EXPECT_EQ(slot.size, 700u);
    }

    const QString broken = makeFile(dir, "broken.srec", recordfiles::srecRecord(1, 0, "ab") + "S5030001FA\n");
    state.fileSlots[1].path = broken;
    EXPECT_EQ(prepareNandDownload(state, {false, true, false}, false),
              "File2 is refused!\r\n\r\n" + QDir::toNativeSeparators(broken) + ":2: bad checksum");
    EXPECT_TRUE(state.fileSlots[1].content.isEmpty());
}
