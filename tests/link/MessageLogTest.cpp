/*
 * Checks MessageLog by the bytes it leaves on disk: printf-style print, hex dumps, the cut of long
 * messages, emptying on open, writes that land without a flush, and a failed open.
 */
#include "link/MessageLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Reads the whole file in one go; a file that cannot be opened gives an empty array, which the
// waits below keep polling past.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(MessageLog, WritesMessagesExactlyAndCutsAt1999)
{
    QTemporaryDir dir;
    const QString path = MessageLog::pathFor(dir.filePath("Varnel"));
    EXPECT_TRUE(path.endsWith("Varnel Log.txt"));
    MessageLog log;
    ASSERT_TRUE(log.open(path));
    log.print(">> TX :");
    const uint8_t bytes[] = {0xF0, 0x00};
    log.dumpHex(bytes, 2);
    log.print("%s", std::string(3000, 'x').c_str());
    log.close();
    const QByteArray text = readAll(path);
    // dumpHex writes each byte as two lower-case hex digits and a space, then CRLF, so 0xF0, 0x00
    // becomes "f0 00 ": 7 prefix bytes + 6 + 2 = 15.
    EXPECT_EQ(text.left(15), QByteArray(">> TX :f0 00 \r\n"));
    // The 3000-character message is cut to 1999 bytes, with no line end added.
    EXPECT_EQ(text.size(), 15 + 1999);
}

TEST(MessageLog, SecondOpenEmptiesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v Log.txt");
    {
        MessageLog log;
        log.open(path);
        log.print("first run\r\n");
    }
    MessageLog log;
    log.open(path);
    log.print("second");
    log.flush();
    EXPECT_EQ(readAll(path), QByteArray("second"));
}

// Buffered for speed, yet on disk soon without a flush or close: a killed program keeps its log.
TEST(MessageLog, MessagesReachTheFileSoonWithoutAFlush)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v Log.txt");
    MessageLog log;
    ASSERT_TRUE(log.open(path));
    log.print("first\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(path) == "first\r\n"; }, 5000));
    log.print("second\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(path) == "first\r\nsecond\r\n"; }, 5000));
}

TEST(MessageLog, UncreatableFileLeavesALogThatDropsMessages)
{
    MessageLog log;
    EXPECT_FALSE(log.open("/nonexistent-folder/x Log.txt"));
    log.print("nothing happens\r\n");
    EXPECT_FALSE(log.isOpen());
}
