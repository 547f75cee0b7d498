/*
 * Drives the run history dialog against a records folder holding two days of runs, and checks what
 * it lists, colours, filters and exports. The fixture writes the records through RecordBook and
 * splices damaged lines in between. It then opens the dialog on the simulated session and waits
 * until the status label no longer says it is reading. Helpers find widgets by their RunHistoryId
 * and read the table model cell by cell, so every expectation reads the same model the view shows.
 * Export tests set the simulated file chooser's next answer before clicking, then read the written
 * file or the prompter's messages.
 */
#include "records/RecordBook.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"
#include "kit/ControlId.h"
#include "tests/support/SimulatedSession.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

using R = RunRecord::Result;

// Builds a record with a fixed pair of files and one socket entry per result. Its times carry a
// +09:00 offset, so each Start cell ends in +09:00. It lasts 12345 ms, which the dialog shows as
// 12.3 s.
RunRecord run(QDate day, int hour, const QString &operation, RunRecord::Ending ending, QList<R> results)
{
    RunRecord record;
    record.start = QDateTime(day, QTime(hour, 0), QTimeZone(9 * 3600));
    record.end = record.start.addMSecs(12345);
    record.operation = operation;
    record.files = {{QStringLiteral("/lines/펌웨어.bin"), 1000, 2, 0x1234ABCD},
                    {QStringLiteral("/lines/boot.hex"), 10, 0, 1}};
    // A socket counts as in use unless its result is Unfinished, so {Unfinished, NotRun, Good}
    // uses sockets 1 and 2 only; the socket filters below depend on this.
    for (const R result : results)
        record.sockets.append({result != R::Unfinished, {}, result, {}, {}, {}});
    record.ending = ending;
    return record;
}

const QDate kDay(2026, 12, 15);
const QDate kDayBefore(2026, 12, 14);

class RunHistoryDlgTest : public ::testing::Test, protected SimulatedSession {
protected:
    RunHistoryDlgTest() : SimulatedSession(R"({"latencyUs": 0})") {}

    void SetUp() override
    {
        // Verify at 11:00 is appended before Auto at 10:00, yet the dialog lists Verify, Auto,
        // Program, so rows are ordered by start time and not by place in the file. The test treats
        // a false result from append as success.
        RecordBook book(records.folder());
        ASSERT_FALSE(
            book.append(run(kDay, 9, "Program", RunRecord::Ending::Finished, {R::Good, R::Good, R::Unfinished})));
        // Splices a cut-short record and a garbage line between appends; these are the 2 damaged
        // lines the status reports for the newer day.
        QFile file(book.fileOf(kDay));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"record\":1,\"start\":\"2026-12-15T09:30:00+09:00\",\"oper\n");
        file.write("garbage\n");
        file.close();
        ASSERT_FALSE(book.append(run(kDay, 11, "Verify", RunRecord::Ending::Failed, {R::Good, R::Failed, R::Failed})));
        ASSERT_FALSE(
            book.append(run(kDay, 10, "Auto", RunRecord::Ending::Stopped, {R::Unfinished, R::NotRun, R::Good})));
        ASSERT_FALSE(book.append(run(kDayBefore, 8, "Erase All", RunRecord::Ending::Refused, {R::NotRun})));
        ASSERT_FALSE(book.append(run(kDayBefore, 9, "Program", RunRecord::Ending::Finished, {R::Good, R::Failed})));
    }

    void open()
    {
        dialog = std::make_unique<RunHistoryDialog>(session, seams);
        dialog->show();
        waitForRows();
    }
    void waitForRows()
    {
        // Reading a day completes after the call that starts it, so tests wait up to 10 s for the
        // status to stop starting with Reading. A Day change needs this wait, but the Result,
        // Socket and Job choices below are checked without it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status()->text().startsWith("Reading"); }, 10000));
    }
    template <class T>
    T *control(RunHistoryId id)
    {
        return findControl<T>(dialog.get(), id);
    }
    QLabel *status() { return control<QLabel>(RunHistoryId::Status); }
    QAbstractItemModel *rows() { return control<QTableView>(RunHistoryId::Rows)->model(); }
    QStringList rowTexts(int row)
    {
        QStringList texts;
        for (int c = 0; c < rows()->columnCount(); ++c)
            texts << rows()->index(row, c).data().toString();
        return texts;
    }
    // Column 1 holds the operation, so this lists the shown rows from top to bottom.
    QStringList operations()
    {
        QStringList texts;
        for (int r = 0; r < rows()->rowCount(); ++r)
            texts << rows()->index(r, 1).data().toString();
        return texts;
    }
    void choose(RunHistoryId id, const QString &text)
    {
        auto *box = control<QComboBox>(id);
        const int index = box->findText(text);
        // Fails the test when the item is not offered, instead of silently keeping the current
        // choice.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    std::unique_ptr<RunHistoryDialog> dialog;
};

TEST_F(RunHistoryDlgTest, ShowsNewestDayNewestFirstInColourAndCountsDamagedLines)
{
    open();
    auto *days = control<QComboBox>(RunHistoryId::Day);
    ASSERT_EQ(days->count(), 2);
    EXPECT_EQ(days->itemText(0), "2026-12-15");
    EXPECT_EQ(days->itemText(1), "2026-12-14");
    EXPECT_EQ(days->currentIndex(), 0);

    ASSERT_EQ(rows()->rowCount(), 3);
    // Verify's results are Good, Failed, Failed, hence 1 good and 2 failed. File paths show as
    // base names joined with ", ", and the last cell, the job, is empty because no job was set.
    EXPECT_EQ(rowTexts(0), QStringList({"2026-12-15T11:00:00.000+09:00", "Verify", "펌웨어.bin, boot.hex", "1", "2",
                                        "failed", "12.3 s", ""}));
    EXPECT_EQ(operations(), QStringList({"Verify", "Auto", "Program"}));
    // Ending colours are red for failed, grey for stopped and refused, and green for a clean
    // finish; row 2 checks the Start cell to show the colour is not limited to the Ending column.
    EXPECT_EQ(rows()->index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(rows()->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
    EXPECT_EQ(rows()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(status()->text(), "3 of 3 runs shown, 2 damaged lines skipped");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status())->text(QAccessible::Name), status()->text());

    choose(RunHistoryId::Day, "2026-12-14");
    waitForRows();
    EXPECT_EQ(operations(), QStringList({"Program", "Erase All"}));
    // A chip that failed marks the run, though the run went on to its end.
    EXPECT_EQ(rows()->index(0, 5).data().toString(), "finished");
    EXPECT_EQ(rows()->index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(rows()->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
    EXPECT_EQ(status()->text(), "2 of 2 runs shown, 0 damaged lines skipped");
    // The Result filter applies to the day now shown: of the older day's two runs, only the
    // finished one with a failed chip counts as failed.
    choose(RunHistoryId::Result, "failed");
    EXPECT_EQ(operations(), QStringList({"Program"}));
    EXPECT_EQ(status()->text(), "1 of 2 runs shown, 0 damaged lines skipped");
}

TEST_F(RunHistoryDlgTest, EveryControlHasAnIdAndAnAccessibleName)
{
    open();
    for (auto id : {RunHistoryId::Day, RunHistoryId::Result, RunHistoryId::Socket, RunHistoryId::Job,
                    RunHistoryId::Rows, RunHistoryId::ExportCsv, RunHistoryId::Status}) {
        auto *widget = control<QWidget>(id);
        ASSERT_TRUE(widget) << int(id);
        // Passes when the control has an accessible name or, failing that, non-empty text, so a
        // labelled button needs no separate name.
        EXPECT_FALSE(widget->accessibleName().isEmpty() && widget->property("text").toString().isEmpty()) << int(id);
    }
}

TEST_F(RunHistoryDlgTest, FiltersByResultAndBySocket)
{
    open();
    choose(RunHistoryId::Result, "failed");
    EXPECT_EQ(operations(), QStringList({"Verify"}));
    // Filtering changes only the first number; the total and the damaged count stay those of the
    // whole day.
    EXPECT_EQ(status()->text(), "1 of 3 runs shown, 2 damaged lines skipped");
    choose(RunHistoryId::Result, "All results");
    // PACK-2 selects socket 2. Verify uses all three sockets and Auto uses sockets 1 and 2, while
    // Program left socket 2 Unfinished.
    choose(RunHistoryId::Socket, "PACK-2");
    EXPECT_EQ(operations(), QStringList({"Verify", "Auto"}));
    // MASTER selects socket 0, which Auto left Unfinished.
    choose(RunHistoryId::Socket, "MASTER");
    EXPECT_EQ(operations(), QStringList({"Verify", "Program"}));
    // Auto, the only stopped run, has no socket 0 in use, so no row is shown and export is
    // disabled with nothing to write.
    choose(RunHistoryId::Result, "stopped");
    EXPECT_EQ(rows()->rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>(RunHistoryId::ExportCsv)->isEnabled());
}

// The newest day holds runs of a job, of the same job edited, of another job and of no job.
TEST_F(RunHistoryDlgTest, FiltersByJobTellingVersionsOfAJobApart)
{
    // A day newer than the fixture's two, so the dialog opens on it.
    const QDate day(2026, 12, 16);
    const QString revC = QStringLiteral("Controller rev C");
    // Two 64-character hashes under one job name; the labels show only their first eight
    // characters, which is what tells the versions apart.
    const QString revCHash = QStringLiteral("9f86d081") + QString(56, '0');
    const QString editedHash = QStringLiteral("60303ae2") + QString(56, '1');
    const struct {
        const char *operation;
        std::optional<RunRecord::Job> job;
    } runs[] = {{"Program", RunRecord::Job{revC, revCHash}},
                {"Verify", RunRecord::Job{QStringLiteral("부트 로더"), QString(64, 'a')}},
                {"Erase All", {}},
                {"Auto", RunRecord::Job{revC, editedHash}}};
    RecordBook book(records.folder());
    int hour = 9;
    for (const auto &r : runs) {
        RunRecord record = run(day, hour++, r.operation, RunRecord::Ending::Finished, {R::Good});
        record.job = r.job;
        ASSERT_FALSE(book.append(record));
    }
    open();
    auto *jobs = control<QComboBox>(RunHistoryId::Job);
    QStringList items;
    for (int i = 0; i < jobs->count(); ++i)
        items << jobs->itemText(i);
    // Two fixed entries, then one per distinct name and hash. The run without a job adds nothing
    // beyond No job, and the order is not the order in which the runs took place.
    EXPECT_EQ(items, QStringList({"All jobs", "No job", "Controller rev C (60303ae2)", "Controller rev C (9f86d081)",
                                  "부트 로더 (aaaaaaaa)"}));
    EXPECT_EQ(jobs->currentText(), "All jobs");
    EXPECT_EQ(operations(), QStringList({"Auto", "Erase All", "Verify", "Program"}));

    choose(RunHistoryId::Job, "Controller rev C (9f86d081)");
    ASSERT_EQ(rows()->rowCount(), 1);
    // The table's Job column shows the name only; the full hash appears only in the CSV.
    EXPECT_EQ(rowTexts(0), QStringList({"2026-12-16T09:00:00.000+09:00", "Program", "펌웨어.bin, boot.hex", "1", "0",
                                        "finished", "12.3 s", "Controller rev C"}));
    EXPECT_EQ(status()->text(), "1 of 4 runs shown, 0 damaged lines skipped");
    // The simulated save chooser returns this path on the next export.
    files.nextSave = box.filePath("job.csv");
    QTest::mouseClick(control<QPushButton>(RunHistoryId::ExportCsv), Qt::LeftButton);
    QFile csv(box.filePath("job.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file holds a byte order mark, uses CRLF line ends, quotes the Files field because of its
    // comma, and ends each row with the job's full hash.
    EXPECT_EQ(csv.readAll(),
              "\xEF\xBB\xBF"
              "Start,Operation,Files,Good,Failed,Ending,Duration,Job,Job SHA-256\r\n"
              "2026-12-16T09:00:00.000+09:00,Program,\"펌웨어.bin, boot.hex\",1,0,finished,12.3 s,Controller rev C,"
                  + revCHash.toUtf8() + "\r\n");

    choose(RunHistoryId::Job, "No job");
    EXPECT_EQ(operations(), QStringList({"Erase All"}));
    // The run without a job has an empty Job cell.
    EXPECT_EQ(rowTexts(0).last(), "");

    // A day without the chosen job keeps it chosen, and shows none of its runs.
    choose(RunHistoryId::Job, "부트 로더 (aaaaaaaa)");
    choose(RunHistoryId::Day, "2026-12-15");
    waitForRows();
    EXPECT_EQ(jobs->currentText(), "부트 로더 (aaaaaaaa)");
    EXPECT_EQ(rows()->rowCount(), 0);
    // The older day has three runs, none of them of that job, plus its 2 damaged lines.
    EXPECT_EQ(status()->text(), "0 of 3 runs shown, 2 damaged lines skipped");
    choose(RunHistoryId::Job, "All jobs");
    EXPECT_EQ(operations(), QStringList({"Verify", "Auto", "Program"}));
    choose(RunHistoryId::Day, "2026-12-16");
    waitForRows();
    // Back on the newer day the list is rebuilt to the same five entries, not five plus the kept
    // choice.
    EXPECT_EQ(jobs->count(), 5);
}

TEST_F(RunHistoryDlgTest, ExportsTheRowsShownAsCsvWithKoreanNames)
{
    open();
    choose(RunHistoryId::Socket, "PACK-2");
    files.nextSave = box.filePath("history.csv");
    QTest::mouseClick(control<QPushButton>(RunHistoryId::ExportCsv), Qt::LeftButton);
    // The chooser was asked once, with this caption. If it was never asked, the path below is
    // empty and opening fails.
    EXPECT_EQ(files.captions.value(0), "Export CSV");
    QFile csv(files.captions.isEmpty() ? QString() : box.filePath("history.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Only the rows the PACK-2 filter shows are written, in table order, and runs without a job
    // leave both job columns empty.
    EXPECT_EQ(csv.readAll(),
              QByteArray("\xEF\xBB\xBF"
                         "Start,Operation,Files,Good,Failed,Ending,Duration,Job,Job SHA-256\r\n"
                         "2026-12-15T11:00:00.000+09:00,Verify,\"펌웨어.bin, boot.hex\",1,2,failed,12.3 s,,\r\n"
                         "2026-12-15T10:00:00.000+09:00,Auto,\"펌웨어.bin, boot.hex\",1,0,stopped,12.3 s,,\r\n"));
    // A successful export shows no message.
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(RunHistoryDlgTest, ExportThatCantBeWrittenIsReported)
{
    open();
    files.nextSave = box.filePath("no such folder/history.csv");
    QTest::mouseClick(control<QPushButton>(RunHistoryId::ExportCsv), Qt::LeftButton);
    // A missing folder makes the write fail, which is reported in exactly one message naming the
    // path.
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).startsWith("Cannot write " + box.filePath("no such folder/history.csv")))
        << prompter.texts().value(0).toStdString();
}

TEST_F(RunHistoryDlgTest, ExportToAPipeIsRefusedAndLeavesItAPipe)
{
    open();
    const QString fifo = box.filePath("history.csv");
    // Creates a named pipe at the path the export will be given.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    files.nextSave = fifo;
    QTest::mouseClick(control<QPushButton>(RunHistoryId::ExportCsv), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(),
              QStringList{
                  QStringLiteral("'%1' is a named pipe (FIFO), not a regular file, and is left as it is.").arg(fifo)});
    // The path is still a pipe afterwards, so the export neither wrote through it nor replaced it.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(RunHistoryDlgTest, FolderWithoutRecordsSaysSo)
{
    // With the folder gone, no day is offered, the status names the folder, and export stays
    // disabled.
    ASSERT_TRUE(QDir(records.folder()).removeRecursively());
    open();
    EXPECT_EQ(control<QComboBox>(RunHistoryId::Day)->count(), 0);
    EXPECT_EQ(status()->text(), "No run records in " + records.folder());
    EXPECT_FALSE(control<QPushButton>(RunHistoryId::ExportCsv)->isEnabled());
}

} // namespace
