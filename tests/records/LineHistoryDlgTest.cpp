/*
 * Drives RunHistoryDialog against a PostgreSQL server that is started once per process, with a
 * fresh database for each test. The fixture sets the line-database environment variable before
 * SimulatedSession is built, so the session knows that database. SetUp keeps four runs through two
 * RecordKeepers standing for two stations, waits for them to ship, then opens the dialog. The
 * tests pick combo items and wait until the status leaves its busy texts before they read the
 * rows.
 */
#include "records/RecordKeeper.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"
#include "kit/ControlId.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/SimulatedSession.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

using R = RunRecord::Result;
// Runs fall on two days, and every time is built in a +09:00 zone.
const QDate kDay(2026, 12, 15);
const QDate kDayBefore(2026, 12, 14);

PostgresServer &server()
{
    // A function-local static starts the server on first use and keeps it for every later test;
    // each test asks it for a new database.
    static PostgresServer running;
    return running;
}

// The line database the session is started with, as a line PC's environment names it.
struct LineDatabaseVariable {
    // The variable is set in the constructor and removed in the destructor, so it exists exactly
    // as long as the fixture.
    explicit LineDatabaseVariable(const QString &conninfo) { qputenv(LineSetup::kDatabaseVariable, conninfo.toUtf8()); }
    ~LineDatabaseVariable() { qunsetenv(LineSetup::kDatabaseVariable); }
};

// Every run lasts 12 s and uses one file. Each result adds one in-use socket, so {Good, Failed}
// gives one good and one failed.
RunRecord run(QDate day, int hour, const QString &operation, RunRecord::Ending ending, QList<R> results)
{
    RunRecord record;
    record.start = QDateTime(day, QTime(hour, 0), QTimeZone(9 * 3600));
    record.end = record.start.addSecs(12);
    record.operation = operation;
    record.files = {{QStringLiteral("/lines/펌웨어.bin"), 1000, 2, 0x1234ABCD}};
    for (const R result : results)
        record.sockets.append({true, {}, result, {}, {}, {}});
    record.ending = ending;
    return record;
}

class LineHistoryDlgTest : public ::testing::Test, protected LineDatabaseVariable, protected SimulatedSession {
protected:
    // LineDatabaseVariable comes before SimulatedSession among the bases, so it is built first and
    // the variable is already set when the session starts.
    LineHistoryDlgTest()
        : LineDatabaseVariable(server().conninfo(server().newDatabase())), SimulatedSession(R"({"latencyUs": 0})")
    {
    }

    // Two stations' runs, kept and shipped as each station keeps them.
    void SetUp() override
    {
        ASSERT_TRUE(server().error().isEmpty()) << server().error().toStdString();
        const QString database = session.records.line().database;
        // Both keepers write to the same database under different station names, each from its own
        // folder.
        RecordKeeper first(box.filePath("station A records"), {QStringLiteral("조립 A"), database});
        RecordKeeper second(box.filePath("station B records"), {QStringLiteral("B"), database});
        RunRecord job = run(kDay, 10, "Auto", RunRecord::Ending::Finished, {R::Good, R::Good});
        job.job = RunRecord::Job{QStringLiteral("Controller rev C"), QString(64, QLatin1Char('a'))};
        // keep's result is empty when the run was kept.
        ASSERT_FALSE(first.keep(run(kDay, 9, "Program", RunRecord::Ending::Finished, {R::Good, R::Good})));
        ASSERT_FALSE(first.keep(run(kDay, 11, "Verify", RunRecord::Ending::Failed, {R::Good, R::Failed})));
        ASSERT_FALSE(second.keep(job));
        ASSERT_FALSE(second.keep(run(kDayBefore, 8, "Program", RunRecord::Ending::Finished, {R::Good})));
        // Waits up to 30 s per station for its kept runs to reach the database, before the dialog
        // reads from it.
        ASSERT_TRUE(first.settleShipping(std::chrono::seconds(30)));
        ASSERT_TRUE(second.settleShipping(std::chrono::seconds(30)));
        dialog = std::make_unique<RunHistoryDialog>(session, seams);
        dialog->show();
    }

    template <class T>
    T *control(RunHistoryId id)
    {
        return findControl<T>(dialog.get(), id);
    }
    QLabel *status() { return control<QLabel>(RunHistoryId::Status); }
    QAbstractItemModel *rows() { return control<QTableView>(RunHistoryId::Rows)->model(); }
    void choose(RunHistoryId id, const QString &text)
    {
        auto *box = control<QComboBox>(id);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Choosing an item starts a read. The wait ends, within 20 s, once the status starts with
        // neither "Reading" nor "Asking".
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !status()->text().startsWith("Reading") && !status()->text().startsWith("Asking"); }, 20000));
    }
    QStringList items(RunHistoryId id)
    {
        QStringList texts;
        auto *box = control<QComboBox>(id);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Each shown row's start, operation and station.
    QStringList shown()
    {
        QStringList texts;
        for (int r = 0; r < rows()->rowCount(); ++r)
            texts << rows()->index(r, 0).data().toString().mid(11, 5) + ' ' + rows()->index(r, 1).data().toString()
                         + " @" + rows()->index(r, rows()->columnCount() - 1).data().toString();
        return texts;
    }

    std::unique_ptr<RunHistoryDialog> dialog;
};

TEST_F(LineHistoryDlgTest, ShowsEveryStationsRunsFilteredByStationResultAndJob)
{
    // This PC's records come first; its own folder holds none.
    EXPECT_EQ(items(RunHistoryId::Source), QStringList({"This PC", "Line database"}));
    EXPECT_FALSE(control<QComboBox>(RunHistoryId::Station)->isVisible());
    choose(RunHistoryId::Source, "Line database");
    EXPECT_TRUE(control<QComboBox>(RunHistoryId::Station)->isVisible());
    // Days are listed newest first. Stations come sorted, after the all-stations item.
    EXPECT_EQ(items(RunHistoryId::Day), QStringList({"2026-12-15", "2026-12-14"}));
    EXPECT_EQ(items(RunHistoryId::Station), QStringList({"All stations", "B", "조립 A"}));
    // The rows are newest first across both stations, and only runs of the chosen day are shown.
    EXPECT_EQ(shown(), QStringList({"11:00 Verify @조립 A", "10:00 Auto @B", "09:00 Program @조립 A"}));
    EXPECT_EQ(rows()->headerData(rows()->columnCount() - 1, Qt::Horizontal).toString(), "Station");
    EXPECT_EQ(status()->text(), "3 of 3 runs shown, 0 damaged lines skipped");

    choose(RunHistoryId::Station, "조립 A");
    EXPECT_EQ(shown(), QStringList({"11:00 Verify @조립 A", "09:00 Program @조립 A"}));
    choose(RunHistoryId::Result, "failed");
    EXPECT_EQ(shown(), QStringList({"11:00 Verify @조립 A"}));
    choose(RunHistoryId::Station, "All stations");
    choose(RunHistoryId::Result, "All results");
    // A job item shows the job's name and the first eight characters of its hash.
    choose(RunHistoryId::Job, "Controller rev C (aaaaaaaa)");
    EXPECT_EQ(shown(), QStringList({"10:00 Auto @B"}));
    // The day before holds a single run, station B's Program.
    choose(RunHistoryId::Day, "2026-12-14");
    choose(RunHistoryId::Job, "All jobs");
    EXPECT_EQ(shown(), QStringList({"08:00 Program @B"}));

    // files.nextSave is the path the save dialog will answer with.
    files.nextSave = box.filePath("line.csv");
    QTest::mouseClick(control<QPushButton>(RunHistoryId::ExportCsv), Qt::LeftButton);
    const QByteArray csv = readFile(box.filePath("line.csv"));
    // The CSV begins with a byte-order mark and ends each row with CRLF. Station and Job SHA-256
    // follow the columns this PC's history has.
    EXPECT_TRUE(
        csv.startsWith("\xEF\xBB\xBFStart,Operation,Files,Good,Failed,Ending,Duration,Job,Station,Job SHA-256\r\n"))
        << csv.toStdString();
    // The duration is the run's 12 seconds, and the Job field is empty because that run has no
    // job.
    EXPECT_TRUE(csv.contains(",Program,펌웨어.bin,1,0,finished,12.0 s,,B,\r\n")) << csv.toStdString();

    // Back on this PC, its own empty folder, without the station column.
    choose(RunHistoryId::Source, "This PC");
    // Eight columns, because the Station column shown for the line database is gone.
    EXPECT_EQ(rows()->columnCount(), 8);
    EXPECT_FALSE(control<QComboBox>(RunHistoryId::Station)->isVisible());
}

TEST_F(LineHistoryDlgTest, ADatabaseThatIsAwayIsToldInTheStatus)
{
    // With the server stopped, the next read fails; the status names the database and no rows
    // remain.
    ASSERT_TRUE(server().stop());
    choose(RunHistoryId::Source, "Line database");
    EXPECT_TRUE(status()->text().startsWith("Can't read the line database postgres@"))
        << status()->text().toStdString();
    EXPECT_EQ(rows()->rowCount(), 0);
    ASSERT_TRUE(server().start());
    // Switching away and back forces a fresh read now that the server is running again.
    choose(RunHistoryId::Source, "This PC");
    choose(RunHistoryId::Source, "Line database");
    EXPECT_EQ(rows()->rowCount(), 3);
}

} // namespace
