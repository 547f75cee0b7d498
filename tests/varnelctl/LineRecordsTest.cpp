#include "tests/varnelctl/CtlFixture.h"

#include "records/RecordBook.h"
#include "records/RunRecord.h"
#include "tests/support/PostgresServer.h"

#include <QJsonArray>
#include <QThread>
#include <QTimeZone>

// Stations ship their run records to one real PostgreSQL server, as a line runs them.
class LineRecords : public CtlFixture {
protected:
    static PostgresServer &server()
    {
        static PostgresServer running;
        return running;
    }

    void SetUp() override
    {
        CtlFixture::SetUp();
        ASSERT_TRUE(server().error().isEmpty()) << server().error().toStdString();
        database = server().newDatabase();
        image = CtlFixture::image("ORIOLE-128K.bin", 0x0005, 0x0102);
        payload = file("app.bin", 2000);
    }

    // varnelctl at `station`: its own data folder, the line database named by the variable.
    Ended runAt(const QString &station, const QStringList &arguments, const QString &conninfo = {},
                const QString &password = {}) const
    {
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert("XDG_DATA_HOME", dir.filePath("data-" + station));
        env.insert("VARNEL_STATION", station);
        env.insert("VARNEL_RECORDS_DB", conninfo.isEmpty() ? server().conninfo(database) : conninfo);
        if (!password.isEmpty())
            env.insert("PGPASSWORD", password);
        process.setProcessEnvironment(env);
        process.start(ctlPath(), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString recordsFolderOf(const QString &station) const
    {
        return dir.filePath("data-" + station + "/Varnel PC Program of Morwell/Varnel/records");
    }

    QString sql(const QString &statement) const { return server().sql(statement, database); }

    // `count` records of a day at `station`, written as the program writes them.
    void keepLocally(const QString &station, int count, int from = 0) const
    {
        const RecordBook book(recordsFolderOf(station));
        QByteArray lines;
        for (int i = from; i < from + count; ++i) {
            RunRecord record;
            record.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            record.station = station;
            record.start = QDateTime(QDate(2026, 12, 15), QTime(8, 0), QTimeZone(9 * 3600)).addSecs(i);
            record.end = record.start.addSecs(1);
            record.operation = QStringLiteral("Program");
            record.sockets = {{true, 0x34, RunRecord::Result::Good, {}, {}, {}}};
            lines += record.toLine();
        }
        QDir().mkpath(book.folder());
        QFile file(book.fileOf(QDate(2026, 12, 15)));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(lines);
    }

    QString database;
    QString image;
    QString payload;
};

TEST_F(LineRecords, TwoStationsRunsArriveOnceEach)
{
    for (const QString station : {"line-1-a", "line-1-b"}) {
        for (int run = 0; run < 2; ++run) {
            simulated.useNewState();
            const Ended ended = runAt(station, {"program", "--quiet", "--image", image, payload});
            ASSERT_EQ(ended.exitCode, 0) << ended.err.toStdString();
        }
    }
    EXPECT_EQ(sql("SELECT station, count(*), count(DISTINCT id) FROM varnel_runs GROUP BY station ORDER BY 1"),
              "line-1-a|2|2\nline-1-b|2|2");
    // Each row is the record kept on its station, by its id.
    const QList<QJsonObject> kept = recordsIn(recordsFolderOf("line-1-a"));
    ASSERT_EQ(kept.size(), 2);
    for (const QJsonObject &record : kept) {
        EXPECT_EQ(record["record"].toInt(), 2);
        EXPECT_EQ(record["station"].toString(), "line-1-a");
        const QString id = record["id"].toString();
        EXPECT_EQ(sql(QStringLiteral("SELECT station, operation, ending, good, failed, image, "
                                     "record->'files'->0->>'size' FROM varnel_runs WHERE id = '%1'")
                          .arg(id)),
                  "line-1-a|Program|finished|7|0|ORIOLE-128K|2000");
    }
    EXPECT_EQ(sql("SELECT station, good, failed FROM varnel_yield_daily ORDER BY 1"), "line-1-a|14|0\nline-1-b|14|0");

    // Nothing was missing, so sync stores nothing again.
    const Ended sync = runAt("line-1-b", {"records", "sync", "--json"});
    EXPECT_EQ(sync.exitCode, 0) << sync.err.toStdString();
    EXPECT_EQ(sync.json()["shipped"].toInt(), 0);
    EXPECT_EQ(sync.json()["present"].toInt(), 2);
    EXPECT_EQ(sql("SELECT count(*) FROM varnel_runs"), "4");
}

// The server goes down while a batch is on its way; sync later stores what it lacks, once.
TEST_F(LineRecords, ServerStoppedWhileShippingLosesAndDuplicatesNothing)
{
    keepLocally("line-2", 2500);
    const Ended first = runAt("line-2", {"records", "sync", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.json()["shipped"].toInt(), 2500);
    keepLocally("line-2", 2500, 2500);

    // A session holding the table keeps the next sync's first batch waiting inside the server.
    QProcess holder;
    holder.start(server().psqlPath(), {"-X", "-d", server().conninfo(database)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN; LOCK TABLE varnel_runs IN SHARE ROW EXCLUSIVE MODE; SELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    QProcess sync;
    QProcessEnvironment env = environment();
    env.insert("XDG_DATA_HOME", dir.filePath("data-line-2"));
    env.insert("VARNEL_STATION", "line-2");
    env.insert("VARNEL_RECORDS_DB", server().conninfo(database));
    sync.setProcessEnvironment(env);
    sync.start(ctlPath(), {"records", "sync", "--json"});
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        waiting = sql("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") == "1";
        if (!waiting)
            QThread::msleep(50);
    }
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(server().stop(QStringLiteral("immediate")));
    ASSERT_TRUE(sync.waitForFinished(60000));
    EXPECT_EQ(sync.exitCode(), 3);
    EXPECT_TRUE(sync.readAllStandardError().contains("can't be reached")) << sync.readAllStandardError().toStdString();
    holder.kill();
    holder.waitForFinished();

    ASSERT_TRUE(server().start());
    EXPECT_EQ(sql("SELECT count(*) FROM varnel_runs"), "2500");
    const Ended again = runAt("line-2", {"records", "sync", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.json()["shipped"].toInt(), 2500);
    EXPECT_EQ(again.json()["present"].toInt(), 2500);
    EXPECT_EQ(sql("SELECT count(*), count(DISTINCT id), min(id::text), max(id::text) FROM varnel_runs"),
              "5000|5000|00000000-0000-4000-8000-000000000000|00000000-0000-4000-8000-000000004999");
}

// A refused login is told once; the run ends as it would and its record waits on the station.
TEST_F(LineRecords, WrongPasswordIsToldAndTheRunIsKeptLocally)
{
    const QString refusing = server().conninfo(database, QStringLiteral("varnel_password"));
    sql("GRANT ALL ON SCHEMA public TO varnel_password");
    const Ended ended =
        runAt("line-3", {"program", "--quiet", "--json", "--image", image, payload}, refusing, QStringLiteral("wrong"));
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(ended.json()["result"].toString(), "good");
    EXPECT_EQ(ended.err.count("refused the run records"), 1) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.contains("password authentication failed")) << ended.err.toStdString();
    EXPECT_EQ(recordsIn(recordsFolderOf("line-3")).size(), 1);
    EXPECT_EQ(sql("SELECT to_regclass('varnel_runs') IS NULL"), "t");

    const Ended sync = runAt("line-3", {"records", "sync"}, refusing, QStringLiteral("right"));
    EXPECT_EQ(sync.exitCode, 0) << sync.err.toStdString();
    EXPECT_TRUE(sync.out.startsWith("Shipped 1 records")) << sync.out.toStdString();
    EXPECT_EQ(sql("SELECT station FROM varnel_runs"), "line-3");
}

// A setting that can't work ends sync as bad input, and never reaches a server.
TEST_F(LineRecords, SettingsThatCantWorkAreRefused)
{
    const struct {
        const char *conninfo;
        const char *told;
    } cases[] = {
        {"host=/nowhere password=secret dbname=x", "holds a password"},
        {"postgresql://operator:secret@db.example/line", "holds a password"},
        {"host='/unclosed", "can't be read"},
        {"dbname=x nosuchkey=1", "can't be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conninfo);
        const Ended ended = runAt("line-4", {"records", "sync"}, QString::fromUtf8(c.conninfo));
        EXPECT_EQ(ended.exitCode, 2);
        EXPECT_TRUE(ended.err.contains(c.told)) << ended.err.toStdString();
        EXPECT_FALSE(ended.err.contains("secret"));
    }
    const Ended none = runAt("line-4", {"records", "sync"}, QStringLiteral(" "));
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("no line database is set")) << none.err.toStdString();
}
