/*
 * Tests RecordBook, which appends each RunRecord as one JSON line to a file named for the record's
 * start day. The tests cover the layout of a written line, appending after a cut last line, errors
 * returned rather than thrown, and a folder sync failure that the operator isn't told of. Two
 * further cases, a killed writer and a full disk, use fork, SIGKILL, ptrace and a file size limit.
 * programRun builds the record these tests use; linesOf reads a day's file and checks that it ends
 * with a whole line.
 */
#include "records/RecordBook.h"

#include "tests/support/SyncSpy.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <thread>

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Seven sockets, one failed at Verify and one not in use, give totals of 5 good and 1 failed. 1000
// bytes over 2500 ms give 400 bytes per second.
RunRecord programRun(const QDateTime &start)
{
    RunRecord record;
    record.start = start;
    record.end = start.addMSecs(2500);
    record.varnelVersion = QStringLiteral("1.0");
    record.login = QStringLiteral("작업자");
    record.operation = QStringLiteral("Program");
    record.options = QJsonObject{{"erase", true}, {"verify", true}};
    record.image = RunRecord::Device{6, QStringLiteral("ORIOLE-512K"), QStringLiteral("1.02")};
    record.box = record.image;
    record.files = {{QStringLiteral("/lines/펌웨어.bin"), 1000, 2, 0x1234ABCD}};
    record.sockets.resize(7);
    for (auto &socket : record.sockets)
        socket = {true, 0x4F, RunRecord::Result::Good, {}, {}, 0x1234ABCD, {}, {}};
    record.sockets[3] = {
        true, 0x4F, RunRecord::Result::Failed, QStringLiteral("Verify"), RunRecord::Range{0x2F80, 0x2FBD}, {}, {}, {}};
    record.sockets[6] = {false, {}, RunRecord::Result::Unfinished, {}, {}, {}, {}, {}};
    record.bytes = 1000;
    record.ending = RunRecord::Ending::Failed;
    return record;
}

QList<QByteArray> linesOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on '\n' leaves an empty last piece exactly when the file ends with a newline, and
    // that piece is then removed.
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the file ends with a whole line";
    lines.removeLast();
    return lines;
}

TEST(RecordBook, EachRunIsOneWholeLineOfItsStartDayWithEverySocket)
{
    QTemporaryDir dir;
    const RecordBook book(dir.path() + "/records");
    // The first run starts at 23:59:58 and the second 5 s later, at 00:00:03 the next day, so each
    // day's file gets one line.
    const QDateTime start(QDate(2026, 12, 15), QTime(23, 59, 58), QTimeZone(9 * 3600));
    ASSERT_EQ(book.append(programRun(start)), std::nullopt);
    ASSERT_EQ(book.append(programRun(start.addSecs(5))), std::nullopt);

    EXPECT_EQ(linesOf(book.fileOf(QDate(2026, 12, 15))).size(), 1);
    const auto lines = linesOf(book.fileOf(QDate(2026, 12, 16)));
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject record = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(record["record"].toInt(), RunRecord::kFormat);
    EXPECT_EQ(record["start"].toString(), "2026-12-16T00:00:03.000+09:00");
    EXPECT_EQ(record["end"].toString(), "2026-12-16T00:00:05.500+09:00");
    EXPECT_EQ(record["login"].toString(), "작업자");
    EXPECT_EQ(record["files"][0]["path"].toString(), "/lines/펌웨어.bin");
    EXPECT_EQ(record["files"][0]["checksum"].toString(), "1234ABCD");
    EXPECT_EQ(record["image"]["name"].toString(), "ORIOLE-512K");
    EXPECT_EQ(record["ending"].toString(), "failed");
    EXPECT_EQ(record["durationMs"].toInteger(), 2500);
    EXPECT_EQ(record["bytesPerSecond"].toInteger(), 400);
    EXPECT_EQ(record["totals"].toObject(), (QJsonObject{{"good", 5}, {"failed", 1}}));

    const QJsonArray sockets = record["sockets"].toArray();
    ASSERT_EQ(sockets.size(), 7);
    // Index 0 is MASTER and index n is PACK-n. Absent values are written as JSON null rather than
    // left out.
    EXPECT_EQ(sockets[0].toObject(), (QJsonObject{{"socket", "MASTER"},
                                                  {"inUse", true},
                                                  {"chipId", 0x4F},
                                                  {"result", "good"},
                                                  {"failedStep", QJsonValue::Null},
                                                  {"range", QJsonValue::Null},
                                                  {"checksum", "1234ABCD"}}));
    // The range is written as two eight-digit hex texts.
    EXPECT_EQ(sockets[3].toObject(), (QJsonObject{{"socket", "PACK-3"},
                                                  {"inUse", true},
                                                  {"chipId", 0x4F},
                                                  {"result", "failed"},
                                                  {"failedStep", "Verify"},
                                                  {"range", QJsonArray{"00002F80", "00002FBD"}},
                                                  {"checksum", QJsonValue::Null}}));
    EXPECT_EQ(sockets[6]["result"].toString(), "unfinished");
    EXPECT_EQ(sockets[6]["inUse"].toBool(), false);
}

TEST(RecordBook, ALineCutShortEarlierKeepsItsPlaceAndTheNextRecordStartsALineOfItsOwn)
{
    QTemporaryDir dir;
    const RecordBook book(dir.path());
    const QDateTime start(QDate(2026, 12, 15), QTime(10, 0), QTimeZone(0));
    QFile damaged(book.fileOf(start.date()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file's last line is cut and lacks its newline.
    damaged.write("{\"record\":1}\n{\"record\":1,\"sta");
    damaged.close();

    ASSERT_EQ(book.append(programRun(start)), std::nullopt);
    const auto lines = linesOf(book.fileOf(start.date()));
    // The new record starts a line of its own, so the cut line stays as written and becomes the
    // middle of three.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "{\"record\":1}");
    EXPECT_EQ(lines[1], "{\"record\":1,\"sta");
    EXPECT_EQ(QJsonDocument::fromJson(lines[2])["start"].toString(), "2026-12-15T10:00:00.000Z");
}

TEST(RecordBook, AFolderThatCantBeMadeIsReportedNotThrown)
{
    QTemporaryDir dir;
    // A plain file stands where a folder must be made, so the folder can't be created.
    QFile blocker(dir.path() + "/in-the-way");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RecordBook book(blocker.fileName() + "/records");
    const auto error = book.append(programRun(QDateTime::currentDateTime()));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains("in-the-way/records")) << error->toStdString();
}

// A new day's record is on disk even when the folder that now holds its file can't be synced: that
// is no failure to tell the operator.
TEST(RecordBook, ANewDaysFolderThatCantBeSyncedKeepsTheRecord)
{
    QTemporaryDir dir;
    const RecordBook book(dir.path());
    const QDateTime start(QDate(2026, 12, 15), QTime(10, 0), QTimeZone(0));
    // Folder syncs fail only for this append, and the failure is switched off before anything is
    // checked.
    syncSpy::failFolderSyncs(true);
    const auto error = book.append(programRun(start));
    syncSpy::failFolderSyncs(false);
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(linesOf(book.fileOf(start.date())).size(), 1);
}

// A program killed while it writes records leaves only whole lines, each of which parses.
TEST(RecordBook, AProgramKilledWhileItWritesLeavesOnlyWholeRecords)
{
    QTemporaryDir dir;
    const RecordBook book(dir.path());
    const QDateTime start(QDate(2026, 12, 15), QTime(10, 0), QTimeZone(0));
    // The child appends the same run forever, until the parent kills it with SIGKILL once the file
    // passes 64 KiB.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;)
            book.append(programRun(start));
    }
    while (QFileInfo(book.fileOf(start.date())).size() < 64 * 1024)
        ::usleep(1000);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // WIFSIGNALED confirms the child died from the kill and did not return.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto lines = linesOf(book.fileOf(start.date()));
    ASSERT_GT(lines.size(), 10);
    // Every line, the last included, must parse as a Program record; a torn line would parse to an
    // empty object and fail this check.
    for (const QByteArray &line : lines) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(record.value("operation").toString(), "Program") << line.size();
    }
}

// Lets `child`, stopped for this process to trace it, run up to its first write into `path`, and
// leaves it stopped there, before the write. False when it can't be traced or ends first.
bool stopBeforeItsWriteInto(pid_t child, const QString &path)
{
    int status = 0;
    // The child stops itself with SIGSTOP after PTRACE_TRACEME, and this first wait collects that
    // stop.
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return false;
    // TRACESYSGOOD marks syscall stops as SIGTRAP|0x80 so they can be told from signals. EXITKILL
    // kills the child if this process exits while still tracing it.
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        return false;
    // Compared with the fd's link target, so both sides are canonical paths.
    const QString target = QFileInfo(path).canonicalFilePath();
    int signal = 0;
    for (;;) {
        // PTRACE_SYSCALL resumes the child until its next syscall entry or exit, passing on any
        // signal held from the previous stop.
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || ::waitpid(child, &status, 0) != child
            || !WIFSTOPPED(status))
            return false;
        signal = 0;
        // A stop for a real signal is not a syscall stop. Its signal is kept and delivered on the
        // next resume, so the child still receives it.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        // /proc/<pid>/syscall gives the syscall number, then its arguments in hex with a 0x
        // prefix; base 0 parses that prefix. For write, the first argument is the fd.
        const QList<QByteArray> call = readFile(QStringLiteral("/proc/%1/syscall").arg(child)).split(' ');
        // Syscall entry comes before exit, so the first match is the entry stop of a write to the
        // day file, before any byte is written.
        if (call.size() > 1 && call[0].toLong() == SYS_write
            && QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(child).arg(call[1].toInt(nullptr, 0))).symLinkTarget()
                   == target)
            return true;
    }
}

// On a full disk an append fails part-way and takes its own bytes back. Another program's record,
// appended while this append was under way, stays: here the other program appends while this one
// is held just before its write, and this one's write then fails at the file size limit.
TEST(RecordBook, AFailedAppendTakesBackOnlyItsOwnBytes)
{
    QTemporaryDir dir;
    const RecordBook book(dir.path());
    const QDateTime start(QDate(2026, 12, 15), QTime(10, 0), QTimeZone(0));
    // One record is already in the file, and the size limit below is measured from that file's
    // size.
    ASSERT_EQ(book.append(programRun(start)), std::nullopt);
    const QString day = book.fileOf(start.date());
    RunRecord failing = programRun(start.addSecs(10));
    // Twenty file entries make the failing record's line longer than the other record's by more
    // than two bytes.
    failing.files = QList<RunRecord::File>(20, failing.files[0]);
    const RunRecord others = programRun(start.addSecs(20));
    const qint64 failingSize = failing.toLine().size();
    const qint64 othersSize = others.toLine().size();
    ASSERT_GT(failingSize, othersSize + 2);
    // Room for the other record and part of the failing one, whichever of them goes first.
    const rlim_t room = rlim_t(QFileInfo(day).size() + othersSize + (failingSize - othersSize) / 2);

    const pid_t appender = ::fork();
    ASSERT_GE(appender, 0);
    // The child asks to be traced and stops itself, so the parent can set options before it runs.
    if (appender == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::raise(SIGSTOP);
        ::_exit(book.append(failing).has_value() ? 0 : 1);
    }
    if (!stopBeforeItsWriteInto(appender, day)) {
        ::kill(appender, SIGKILL);
        ::waitpid(appender, nullptr, 0);
        GTEST_SKIP() << "this machine doesn't let a test trace its child";
    }
    std::atomic<bool> appended = false;
    std::optional<QString> othersError;
    // Runs in the parent, which has no file size limit, while the child is held just before its
    // write.
    std::thread other([&] {
        othersError = book.append(others);
        appended = true;
    });
    // Time for the other append to end, unless it waits for the stopped one.
    for (int i = 0; i < 50 && !appended; ++i)
        ::usleep(10000);
    ::ptrace(PTRACE_DETACH, appender, nullptr, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(appender, &status, 0), appender);
    other.join();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed append was reported";
    EXPECT_EQ(othersError, std::nullopt);
    const auto lines = linesOf(day);
    // Only the first record and the other program's record remain. The failed append removed its
    // partial bytes without touching the other's line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(lines[0])["start"].toString(), "2026-12-15T10:00:00.000Z");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1])["start"].toString(), "2026-12-15T10:00:20.000Z");
}

} // namespace
