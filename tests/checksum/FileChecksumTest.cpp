#include "checksum/FileChecksum.h"

#include "tests/support/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

TEST(FileChecksum, KnownValues)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        const char *expected;
    } cases[] = {
        {"", "FFFFFFFF"},
        {"abc", "CADBBE3D"},
        {"123456789", "340BC6D9"},
        {QByteArray(1, '\0'), "2DFD1072"},
    };
    ScriptedPrompter prompter;
    for (const auto &c : cases) {
        QString text = "old";
        EXPECT_TRUE(fileChecksum(writeFile(dir, "f.bin", c.bytes), text, prompter, "Varnel"));
        EXPECT_EQ(text, c.expected) << c.bytes.toStdString();
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST(FileChecksum, LongFileMatchesOneBlockAndByteWiseTable)
{
    // Over several read blocks and not a multiple of any of them.
    QByteArray bytes(3 * 1024 * 1024 + 4097, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + (i >> 9)) & 0xFF);

    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    ASSERT_EQ(table[1], 0x77073096u);
    ASSERT_EQ(table[255], 0x2D02EF8Du);
    uint32_t reg = 0xFFFFFFFFu;
    for (char b : bytes)
        reg = (reg >> 8) ^ table[(reg ^ uint8_t(b)) & 0xFF];

    QTemporaryDir dir;
    EXPECT_EQ(checksum::ofFile(writeFile(dir, "big.bin", bytes)), reg);
    EXPECT_EQ(checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size())), reg);
    uint32_t pieces = checksum::kInitial;
    for (int at = 0; at < bytes.size(); at += 4096)
        pieces = checksum::update(pieces, bytes.constData() + at, size_t(std::min(4096, int(bytes.size()) - at)));
    EXPECT_EQ(pieces, reg);
}

TEST(FileChecksum, UnopenableFileShowsMessageAndKeepsText)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QString text = "1234ABCD";
    EXPECT_FALSE(fileChecksum(dir.filePath("missing.bin"), text, prompter, "Varnel"));
    EXPECT_EQ(text, "1234ABCD");
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "Cannot Open File!");
    EXPECT_EQ(prompter.shown()[0].caption, "Varnel");
    // A folder opens but can't be read as a file.
    EXPECT_FALSE(fileChecksum(dir.path(), text, prompter, "Varnel"));
    EXPECT_EQ(text, "1234ABCD");
}

// A pipe or device has no checksum and is never read (it could block for good).
TEST(FileChecksum, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(checksum::ofFile(fifo), std::nullopt);
    EXPECT_EQ(checksum::ofFile("/dev/zero"), std::nullopt);
    EXPECT_EQ(checksum::ofFile(dir.path()), std::nullopt);
}

// A file shortened by someone else while it is checksummed is a failed or a shorter read, never
// the end of the program (a mapped file would raise SIGBUS here).
TEST(FileChecksum, AFileShortenedWhileReadEndsTheReadNotTheProgram)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "big.bin", QByteArray(32 << 20, 'x'));
    std::atomic<bool> done{false};
    std::thread shortener([&] {
        while (!done) {
            QFile::resize(path, 0);
            QFile::resize(path, 32 << 20);
        }
    });
    for (int i = 0; i < 20; ++i)
        checksum::ofFile(path);
    done = true;
    shortener.join();
    SUCCEED();
}

namespace {
volatile std::sig_atomic_t readingShortenedFile = 0;

// What the program had for SIGBUS before the checksum was first read: a fault during the read
// ends the process with status 3, a signal sent from outside is let by.
void onBusError(int)
{
    if (readingShortenedFile)
        _exit(3);
}
} // namespace

// SIGBUS from outside (kill -BUS) once took the read's protection away for good; the next file
// shortened under a read then faulted.
TEST(FileChecksumDeathTest, AFileShortenedAfterAnOutsideBusSignalIsStillOnlyUnreadable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    EXPECT_EXIT(
        {
            struct sigaction action = {};
            action.sa_handler = onBusError;
            sigemptyset(&action.sa_mask);
            sigaction(SIGBUS, &action, nullptr);
            checksum::ofFile(path);
            kill(getpid(), SIGBUS);
            readingShortenedFile = 1;
            uint32_t reg = 0;
            // Cut once to just past what was read, so the rest of the file vanishes under the reader.
            bool cut = false;
            const checksum::FileRead read = checksum::ofFile(path, reg, [&](qint64 done, qint64) {
                if (!std::exchange(cut, true))
                    QFile::resize(path, done + 1);
                return true;
            });
            _exit(read == checksum::FileRead::Unreadable ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
