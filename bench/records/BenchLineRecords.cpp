// The line database on a local PostgreSQL server: how long records sync takes to ship 10 000
// records kept on this PC, and how long Run History takes to show the first screen of a line of
// 1 000 000 records (its newest day: 10 000 runs of ten stations).
#include "bench/records/SevenSocketRun.h"
#include "bench/support/QuietSeams.h"
#include "records/LineShipping.h"
#include "records/RecordBook.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"
#include "kit/ControlId.h"
#include "session/Session.h"
#include "tests/support/PostgresServer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Takes the timings by value, so nth_element reorders its own copy. The middle element lands at
// index size/2, which is 1 for the three shipping rounds and 2 for the five view rounds.
double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Each call ships into a database made for it, so every round starts from an empty line database
// and ships all 10 000 records. The time covers connecting as well as shipping.
double shipTenThousand(PostgresServer &server, const QString &folder)
{
    const LineSetup setup{QStringLiteral("bench"), server.conninfo(server.newDatabase())};
    QElapsedTimer timer;
    timer.start();
    auto connected = LineDatabase::connectToShip(setup.database);
    const auto shipped =
        shipRecords(*std::get<std::unique_ptr<LineDatabase>>(connected), folder, setup, ShipScope::Everything);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // A short count is only reported; the time is returned all the same.
    if (std::get<ShipCount>(shipped).stored != 10000)
        std::fprintf(stderr, "shipped %d, not 10000\n", std::get<ShipCount>(shipped).stored);
    return seconds;
}

// A million runs over a hundred days and ten stations, made by the server itself.
void fillLine(PostgresServer &server, const QString &database)
{
    // The connection is made and dropped before the SQL below writes varnel_runs in the same
    // database.
    LineDatabase::connectToShip(server.conninfo(database));
    // One record as JSON text without its line end, pasted into the SQL as %1; jsonb_set then
    // gives each row its own start and station. For n = 123456: day 12 from the first, 3456 × 8 s
    // = 07:40:48, station-6. Days 0 to 99 end on this record's own date, and each day's 10 000
    // runs span about 22 hours, so no day spills into the next.
    QByteArray record = sevenSocketRun(QDateTime(QDate(2026, 12, 15), QTime(8, 0))).toLine().trimmed();
    server.sql(QStringLiteral(R"sql(
INSERT INTO varnel_runs (id, station, day, started_at, ended_at, operation, ending, good, failed, record)
SELECT gen_random_uuid(), 'station-' || (n % 10), t::date, t, t + interval '12 seconds', 'Auto', 'finished', 7, 0,
       jsonb_set(jsonb_set('%1'::jsonb, '{start}', to_jsonb(to_char(t, 'YYYY-MM-DD"T"HH24:MI:SS.MS"+00:00"'))),
                 '{station}', to_jsonb('station-' || (n % 10)))
FROM generate_series(0, 999999) AS n,
     LATERAL (SELECT timestamptz '2026-09-07 00:00:00+00' + (n / 10000) * interval '1 day'
                     + (n % 10000) * interval '8 seconds' AS t) AS s;
ANALYZE varnel_runs;)sql")
                   .arg(QString::fromUtf8(record)),
               database);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PostgresServer server;
    if (!server.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }

    QTemporaryDir work(QCoreApplication::applicationDirPath() + "/bench_line_records-XXXXXX");
    {
        // Ten thousand runs 500 ms apart span 5000 s, from 08:00 to about 09:23, so all go into
        // the one file of that date. Each gets a fresh id, which sevenSocketRun doesn't set.
        const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
        QFile file(RecordBook(work.path()).fileOf(start.date()));
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < 10000; ++i) {
            RunRecord record = sevenSocketRun(start.addMSecs(i * 500));
            record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            record.station = QStringLiteral("bench");
            file.write(record.toLine());
        }
    }
    std::vector<double> ship;
    for (int round = 0; round < 3; ++round)
        ship.push_back(shipTenThousand(server, work.path()));
    std::printf("records.ship_10k.s %.2f s <5\n", median(ship));

    const QString line = server.newDatabase();
    fillLine(server, line);
    // The line database's connection string goes into the environment before the Session and
    // dialogs below are built.
    qputenv(LineSetup::kDatabaseVariable, server.conninfo(line).toUtf8());
    Session session(QStringLiteral("Varnel"), work.path() + QStringLiteral("/none"));
    QuietPrompter prompter;
    NoFiles files;
    std::vector<double> first;
    for (int round = 0; round < 5; ++round) {
        RunHistoryDialog dialog(session, WindowSeams{prompter, files});
        dialog.show();
        // Lets the dialog finish opening before the timer starts, so only the switch to the line
        // database is timed.
        QCoreApplication::processEvents();
        const QAbstractItemModel *rows = findControl<QTableView>(&dialog, RunHistoryId::Rows)->model();
        QEventLoop shown;
        QElapsedTimer timer;
        double firstShown = 0;
        // The model may reset more than once. Only the first reset that brings rows records the
        // time and ends the wait; the zero check keeps later resets from overwriting it.
        QObject::connect(rows, &QAbstractItemModel::modelReset, &dialog, [&] {
            if (firstShown == 0 && rows->rowCount() > 0) {
                firstShown = double(timer.nsecsElapsed()) / 1e6;
                shown.quit();
            }
        });
        timer.start();
        auto *source = findControl<QComboBox>(&dialog, RunHistoryId::Source);
        source->setCurrentIndex(source->findText(QStringLiteral("Line database")));
        shown.exec();
        first.push_back(firstShown);
    }
    std::printf("records.line_view_1m.ms %.0f ms <300\n", median(first));
    return 0;
}
