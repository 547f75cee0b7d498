/*
 * Tests mappedfile::read, which hands a file's bytes to a callback one window at a time and stops
 * early when the callback returns false. Taken is the callback's context: it gathers the bytes and
 * counts the windows. shortenThenTouch truncates the file from inside the callback to check that
 * the read fails. Special or missing paths must fail before any window is handed over.
 */
#include "platform/MappedFileRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// stopAfter 0 never stops, since the count is at least 1 once it is incremented.
struct Taken {
    QByteArray bytes;
    int windows = 0;
    int stopAfter = 0;
};

bool take(const unsigned char *bytes, size_t size, qint64, qint64, void *context)
{
    auto *taken = static_cast<Taken *>(context);
    taken->bytes.append(reinterpret_cast<const char *>(bytes), qsizetype(size));
    // Pre-increment counts this window first, so with stopAfter 2 the second window returns false.
    return ++taken->windows != taken->stopAfter;
}

// Shortens the file under the mapping, then touches what vanished.
bool shortenThenTouch(const unsigned char *bytes, size_t size, qint64, qint64, void *context)
{
    // The context is the file's path, and resizing it to 0 leaves the mapped pages with no file
    // behind them.
    QFile::resize(*static_cast<const QString *>(context), 0);
    unsigned sum = 0;
    // One read per 4096-byte page; the volatile keeps each read in place so the vanished pages are
    // really touched.
    for (size_t i = 0; i < size; i += 4096)
        sum += static_cast<const volatile unsigned char *>(bytes)[i];
    return sum != 1;
}
} // namespace

TEST(MappedFileRead, HandsOverEveryWindowInOrderAndStopsWhenAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    Taken all;
    // 10000 bytes in 4096-byte windows arrive as 4096, 4096 and 1808, so there are three windows,
    // in file order.
    EXPECT_EQ(mappedfile::read(path, take, &all, 4096), mappedfile::Result::Done);
    EXPECT_EQ(all.bytes, bytes);
    EXPECT_EQ(all.windows, 3);

    Taken some{{}, 0, 2};
    // The second window returns false, so 8192 bytes arrive and the result is Stopped rather than
    // Done.
    EXPECT_EQ(mappedfile::read(path, take, &some, 4096), mappedfile::Result::Stopped);
    EXPECT_EQ(some.bytes, bytes.left(8192));
}

TEST(MappedFileRead, SpecialOrMissingFilesAreNotRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO, a device, a folder and a missing path each give Failed without the callback ever
    // running.
    for (const QString &path : {fifo, QString("/dev/zero"), dir.path(), dir.filePath("missing")}) {
        Taken none;
        EXPECT_EQ(mappedfile::read(path, take, &none), mappedfile::Result::Failed) << path.toStdString();
        EXPECT_EQ(none.windows, 0);
    }
}

// Touching a page the file no longer has raises SIGBUS; the read fails and the program lives on.
TEST(MappedFileRead, AFileShortenedUnderTheMappingFailsTheRead)
{
    QTemporaryDir dir;
    QString path = dir.filePath("f.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1 << 20, 'x'));
    f.close();
    // The path goes in as the context that shortenThenTouch casts back to a QString.
    EXPECT_EQ(mappedfile::read(path, shortenThenTouch, &path), mappedfile::Result::Failed);
    Taken after;
    EXPECT_EQ(mappedfile::read(path, take, &after), mappedfile::Result::Done) << "an empty file reads as empty";
}
