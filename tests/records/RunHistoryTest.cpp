/*
 * Tests the reading side of run history: turning a day's records file into rows, filtering those
 * rows, listing jobs and days, and writing CSV. Records are written through RecordBook and
 * sometimes by hand, so readHistoryDay sees both sound lines and damaged ones it must count and
 * skip. Filter tests run HistoryFilter::accepts over the rows in the reader's newest-first order
 * and compare the operations it keeps.
 */
#include "records/HistoryCsv.h"
#include "records/HistoryFilter.h"
#include "records/RecordBook.h"
#include "records/RunHistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QTimeZone kSeoul(9 * 3600);

// Same shape as the dialog test's helper, but on a fixed day and lasting 2500 ms.
RunRecord run(int hour, const QString &operation, RunRecord::Ending ending, QList<RunRecord::Result> results)
{
    RunRecord record;
    record.start = QDateTime(QDate(2026, 12, 15), QTime(hour, 0), kSeoul);
    record.end = record.start.addMSecs(2500);
    record.operation = operation;
    record.files = {{QStringLiteral("/lines/펌웨어.bin"), 1000, 2, 0x1234ABCD},
                    {QStringLiteral("/lines/boot.hex"), 10, 0, 1}};
    for (const auto result : results)
        record.sockets.append({result != RunRecord::Result::Unfinished, {}, result, {}, {}, {}});
    record.ending = ending;
    return record;
}

using R = RunRecord::Result;

class RunHistoryTest : public ::testing::Test {
protected:
    // Three runs, appended as the program does, with damage between them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RecordBook book(dir.path());
        ASSERT_FALSE(book.append(run(9, "Program", RunRecord::Ending::Finished, {R::Good, R::Good, R::Unfinished})));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"record\":1,\"start\":\"2026-12-15T09:30:00+09:00\",\"oper\n"); // cut short
        file.write("\n");                                                             // blank: no record
        file.write("not json at all\n");
        // Valid JSON but not an object, so it is damaged too. With the cut-short line and the
        // non-JSON line that makes 3 skipped; the blank line is not counted.
        file.write("[1,2,3]\n");
        file.close();
        ASSERT_FALSE(book.append(run(11, "Verify", RunRecord::Ending::Failed, {R::Good, R::Failed, R::Failed})));
        ASSERT_FALSE(book.append(run(10, "Auto", RunRecord::Ending::Stopped, {R::Unfinished, R::NotRun, R::Good})));
    }
    // The day's file path as RecordBook names it, read back by each test.
    QString path() const { return RecordBook(dir.path()).fileOf(QDate(2026, 12, 15)); }

    QTemporaryDir dir;
};

TEST_F(RunHistoryTest, ListsRecordsNewestFirstAndCountsDamagedLines)
{
    const HistoryDay day = readHistoryDay(path());
    EXPECT_EQ(day.skipped, 3);
    ASSERT_EQ(day.rows.size(), 3);
    EXPECT_EQ(day.rows[0].start, "2026-12-15T11:00:00.000+09:00");
    EXPECT_EQ(day.rows[0].operation, "Verify");
    EXPECT_EQ(day.rows[0].good, 1);
    EXPECT_EQ(day.rows[0].failed, 2);
    EXPECT_EQ(day.rows[0].ending, RunRecord::Ending::Failed);
    // Duration is end minus start, here 2500 ms.
    EXPECT_EQ(day.rows[0].durationMs, 2500);
    EXPECT_EQ(day.rows[0].files, QStringList({"펌웨어.bin", "boot.hex"}));
    EXPECT_EQ(day.rows[1].operation, "Auto");
    // Auto's socket 0 was Unfinished, socket 1 NotRun and socket 2 Good, so bits 1 and 2 are set,
    // giving 0b110. Program's Good, Good, Unfinished below sets bits 0 and 1.
    EXPECT_EQ(day.rows[1].socketsInUse, 0b110);
    EXPECT_EQ(day.rows[2].operation, "Program");
    EXPECT_EQ(day.rows[2].socketsInUse, 0b011);
}

TEST_F(RunHistoryTest, LineWithoutRecordFieldsIsDamaged)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // An unknown record format, an unreadable start and an unknown ending are each damaged, adding
    // 3 to the 3 already skipped. The last line has no newline yet is still read as a row.
    file.write("{\"record\":3,\"start\":\"2026-12-15T12:00:00+09:00\",\"ending\":\"finished\"}\n");
    file.write("{\"record\":1,\"start\":\"noon\",\"ending\":\"finished\"}\n");
    file.write("{\"record\":1,\"start\":\"2026-12-15T12:00:00+09:00\",\"ending\":\"exploded\"}\n");
    file.write("{\"record\":1,\"start\":\"2026-12-15T12:00:00+09:00\",\"ending\":\"refused\"}"); // whole, no '\n'
    file.close();
    const HistoryDay day = readHistoryDay(path());
    EXPECT_EQ(day.skipped, 6);
    ASSERT_EQ(day.rows.size(), 4);
    // Its 12:00 start is the newest, and having no files field it has an empty file list.
    EXPECT_EQ(day.rows[0].ending, RunRecord::Ending::Refused);
    EXPECT_TRUE(day.rows[0].files.isEmpty());
}

TEST(LongHistoryTest, ReadsAcrossChunksAndHandsOverTheNewestFirst)
{
    QTemporaryDir dir;
    RecordBook book(dir.path());
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i) {
        RunRecord record = run(0, QString::number(i), RunRecord::Ending::Finished, {R::Good});
        // Starts are one second apart, so run 2999 is the newest and must come first.
        record.start = record.start.addSecs(i);
        // Lines of many lengths, so the chunks end anywhere in a line, and a file large enough
        // to be read in two halves at once.
        record.operation += QString(i % 97, QLatin1Char('x'));
        // Long logins push the file past 8 MiB, the size the assertion below requires.
        record.login = QString(3000, QLatin1Char('a'));
        bytes += record.toLine();
        // Three cut-short lines at scattered points, which are the 3 skipped counted below.
        if (i == 10 || i == 1500 || i == 2990)
            bytes += "{\"record\":1,\"start\"\n";
    }
    QFile file(book.fileOf(QDate(2026, 12, 15)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(bytes), 8 << 20);
    file.close();

    QList<HistoryDay> newest;
    // The callback is handed an early batch before the whole file is read. The test expects it
    // exactly once, with at least 100 rows but not all 3000, and in the same order as the final
    // list.
    const HistoryDay day = readHistoryDay(
        file.fileName(), {}, [&](const HistoryDay &first) { newest.append(first); }, 100);
    EXPECT_EQ(day.skipped, 3);
    ASSERT_EQ(day.rows.size(), 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(day.rows[i].operation.startsWith(QString::number(2999 - i))) << i;
    ASSERT_EQ(newest.size(), 1);
    ASSERT_GE(newest[0].rows.size(), 100);
    EXPECT_LT(newest[0].rows.size(), 3000);
    for (int i = 0; i < newest[0].rows.size(); ++i)
        EXPECT_EQ(newest[0].rows[i].operation, day.rows[i].operation);
}

TEST_F(RunHistoryTest, MissingFileGivesNoRows)
{
    // A file that does not exist reads as an empty day, not as damage.
    const HistoryDay day = readHistoryDay(dir.filePath("2026-01-01.jsonl"));
    EXPECT_TRUE(day.rows.isEmpty());
    EXPECT_EQ(day.skipped, 0);
}

TEST_F(RunHistoryTest, FiltersByEndingAndBySocket)
{
    const HistoryDay day = readHistoryDay(path());
    // Each case gives a result filter, a socket and the operations kept. Socket 2 keeps Verify and
    // Auto by the masks above, socket 6 matches no run, and Good on socket 1 keeps only Program
    // because Verify failed.
    const struct {
        HistoryFilter filter;
        QStringList operations;
    } cases[] = {
        {{}, {"Verify", "Auto", "Program"}},  {{RunOutcome::Failed, {}}, {"Verify"}}, {{RunOutcome::Refused, {}}, {}},
        {{{}, 0}, {"Verify", "Program"}},     {{{}, 2}, {"Verify", "Auto"}},          {{{}, 6}, {}},
        {{RunOutcome::Good, 1}, {"Program"}}, {{RunOutcome::Stopped, 0}, {}},
    };
    for (const auto &c : cases) {
        QStringList shown;
        for (const HistoryRow &row : day.rows)
            if (c.filter.accepts(row))
                shown << row.operation;
        EXPECT_EQ(shown, c.operations) << shown.join(',').toStdString();
    }
}

// Runs of a job, of another job, of no job and of the first job edited, after an older record
// without the field.
TEST(HistoryJobTest, FiltersByJobAndListsEachVersionOfAJob)
{
    QTemporaryDir dir;
    RecordBook book(dir.path());
    // Two versions of one job share a name but differ in hash, beside a second job and a run with
    // no job.
    const HistoryJob revC{QStringLiteral("Controller rev C"), QStringLiteral("9f86d081") + QString(56, '0')};
    const HistoryJob revCEdited{revC.name, QStringLiteral("60303ae2") + QString(56, '1')};
    const HistoryJob boot{QStringLiteral("boot 로더"), QString(64, 'a')};
    QFile file(book.fileOf(QDate(2026, 12, 15)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An older line without a job field, which counts as having no job rather than as damage.
    file.write(R"({"record":1,"start":"2026-12-15T08:00:00+09:00","ending":"finished","operation":"old"})"
               "\n");
    file.close();
    const struct {
        const char *operation;
        std::optional<HistoryJob> job;
    } runs[] = {{"rev C", revC}, {"boot", boot}, {"free", {}}, {"edited", revCEdited}};
    int hour = 9;
    for (const auto &r : runs) {
        RunRecord record = run(hour++, r.operation, RunRecord::Ending::Finished, {R::Good});
        if (r.job)
            record.job = RunRecord::Job{r.job->name, r.job->sha256};
        ASSERT_FALSE(book.append(record));
    }
    const HistoryDay day = readHistoryDay(file.fileName());
    ASSERT_EQ(day.skipped, 0);
    // Each distinct name and hash pair is listed once, and the expected order is not the order of
    // the runs.
    EXPECT_EQ(jobsOf(day.rows), QList<HistoryJob>({boot, revCEdited, revC}));
    // The label is the name followed by the hash's first eight characters in parentheses.
    EXPECT_EQ(jobLabel(revC), "Controller rev C (9f86d081)");

    const struct {
        HistoryFilter::Jobs jobs;
        HistoryJob job;
        // Any keeps all rows, and None keeps runs without a job, the old line included. One needs
        // both the name and the hash to match, so a name with another job's hash, or an empty job,
        // matches nothing.
        QStringList operations;
    } cases[] = {
        {HistoryFilter::Jobs::Any, revC, {"edited", "free", "boot", "rev C", "old"}},
        {HistoryFilter::Jobs::None, revC, {"free", "old"}},
        {HistoryFilter::Jobs::One, revC, {"rev C"}},
        {HistoryFilter::Jobs::One, revCEdited, {"edited"}},
        {HistoryFilter::Jobs::One, {boot.name, revC.sha256}, {}},
        {HistoryFilter::Jobs::One, {}, {}},
    };
    for (const auto &c : cases) {
        HistoryFilter filter;
        filter.jobs = c.jobs;
        filter.job = c.job;
        QStringList shown;
        for (const HistoryRow &row : day.rows)
            if (filter.accepts(row))
                shown << row.operation;
        EXPECT_EQ(shown, c.operations) << shown.join(',').toStdString();
    }
}

// A stopped run is found under "stopped", whatever chips failed before the stop.
TEST(RunOutcomeTest, AFailedChipFailsTheRunUnlessItWasRefusedOrStopped)
{
    using E = RunRecord::Ending;
    // Finished becomes Failed once any chip failed; the other endings map straight to their own
    // outcome.
    const struct {
        E ending;
        int failed;
        RunOutcome outcome;
    } cases[] = {
        {E::Finished, 0, RunOutcome::Good},   {E::Finished, 1, RunOutcome::Failed},
        {E::Failed, 0, RunOutcome::Failed},   {E::Stopped, 0, RunOutcome::Stopped},
        {E::Stopped, 2, RunOutcome::Stopped}, {E::Refused, 0, RunOutcome::Refused},
    };
    for (const auto &c : cases) {
        HistoryRow row;
        row.ending = c.ending;
        row.failed = c.failed;
        EXPECT_EQ(outcomeOf(row), c.outcome) << endingText(c.ending).toStdString() << ' ' << c.failed;
    }
}

TEST(HistoryDaysTest, DaysWithARecordsFileNewestFirst)
{
    QTemporaryDir dir;
    for (const char *name :
         {"2026-12-01.jsonl", "2026-12-15.jsonl", "2025-01-31.jsonl", "notes.jsonl", "2026-12-02.txt"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath("2026-12-20.jsonl"));
    EXPECT_EQ(historyDays(dir.path()), QList<QDate>({{2026, 12, 15}, {2026, 12, 1}, {2025, 1, 31}}));
    // A missing folder gives no days.
    EXPECT_TRUE(historyDays(dir.filePath("none")).isEmpty());
}

TEST(HistoryCsvTest, Rfc4180WithByteOrderMarkAndKoreanNames)
{
    // Fields holding a comma, a quote or a newline are quoted, and inner quotes are doubled. A
    // newline inside a field stays LF while rows end in CRLF, and an empty field stays empty; the
    // non-ASCII name appears as raw UTF-8 bytes.
    const QByteArray csv = csvOf({"Operation", "Files"},
                                 {{"Program", "펌웨어.bin, boot.hex"}, {"Say \"hi\"", "two\nlines"}, {"plain", ""}});
    EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF"
                              "Operation,Files\r\n"
                              "Program,\"\xED\x8E\x8C\xEC\x9B\xA8\xEC\x96\xB4.bin, boot.hex\"\r\n"
                              "\"Say \"\"hi\"\"\",\"two\nlines\"\r\n"
                              "plain,\r\n"));
}

} // namespace
