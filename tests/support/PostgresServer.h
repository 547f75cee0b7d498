#pragma once

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// A PostgreSQL server of Debian's package, for one test program: a cluster of its own in a
// temporary folder, reached only through the Unix socket in that folder. The server refuses to run
// as root, so when the tests do, it runs as the `postgres` user. Its superuser is `postgres`, and
// trusted; the role `varnel_password` logs in only with the password "right".
class PostgresServer {
public:
    PostgresServer()
    {
        const QString bin = binFolder();
        if (bin.isEmpty()) {
            error_ = QStringLiteral("no PostgreSQL server: install Debian's postgresql package");
            return;
        }
        bin_ = bin;
        if (::geteuid() == 0) {
            QFile::setPermissions(folder_.path(),
                                  QFile::permissions(folder_.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
            if (QProcess::execute("chown", {"postgres:postgres", folder_.path()}) != 0) {
                error_ = QStringLiteral("can't give the server's folder to the postgres user");
                return;
            }
        }
        if (!serverCommand("initdb", {"-D", dataFolder(), "-U", "postgres", "-A", "trust", "-E", "UTF8", "--no-locale",
                                      "--no-sync"})) {
            return;
        }
        QFile hba(dataFolder() + "/pg_hba.conf");
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all varnel_password scram-sha-256\nlocal all all trust\n") < 0) {
            error_ = QStringLiteral("can't write pg_hba.conf");
            return;
        }
        hba.close();
        if (start())
            sql("CREATE ROLE varnel_password LOGIN PASSWORD 'right'");
    }

    ~PostgresServer()
    {
        if (running_)
            stop(QStringLiteral("immediate"));
    }

    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Empty when the server runs.
    const QString &error() const { return error_; }

    bool start()
    {
        running_ = serverCommand("pg_ctl",
                                 {"-D", dataFolder(), "-l", folder_.filePath("server.log"), "-w", "-t", "60", "-o",
                                  QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c fsync=off "
                                                 "-c full_page_writes=off")
                                      .arg(folder_.path()),
                                  "start"});
        return running_;
    }

    // `mode` as pg_ctl takes it: "immediate" ends every session at once, as a crash would.
    bool stop(const QString &mode = QStringLiteral("fast"))
    {
        const bool stopped = serverCommand("pg_ctl", {"-D", dataFolder(), "-m", mode, "-w", "stop"});
        running_ = !stopped;
        return stopped;
    }

    // libpq's connection string for `database`, as `user`.
    QString conninfo(const QString &database, const QString &user = QStringLiteral("postgres")) const
    {
        return QStringLiteral("host=%1 dbname=%2 user=%3").arg(folder_.path(), database, user);
    }

    // A new, empty database.
    QString newDatabase()
    {
        const QString name = QStringLiteral("line_%1").arg(++databases_);
        sql(QStringLiteral("CREATE DATABASE %1").arg(name));
        return name;
    }

    // psql's unaligned rows, one a line; the statement's error on standard error of the test.
    QString sql(const QString &statement, const QString &database = QStringLiteral("postgres")) const
    {
        QProcess psql;
        psql.start(bin_ + "/psql", {"-X", "-At", "-v", "ON_ERROR_STOP=1", "-d", conninfo(database), "-c", statement});
        psql.waitForFinished(60000);
        const QByteArray err = psql.readAllStandardError();
        if (!err.isEmpty())
            qWarning("psql: %s", err.constData());
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }

    QString psqlPath() const { return bin_ + "/psql"; }

private:
    QString dataFolder() const { return folder_.filePath("data"); }

    // The newest server installed.
    static QString binFolder()
    {
        QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCollator numeric;
        numeric.setNumericMode(true);
        std::sort(versions.begin(), versions.end(), numeric);
        for (auto it = versions.crbegin(); it != versions.crend(); ++it)
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(*it)))
                return QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        return {};
    }

    bool serverCommand(const QString &command, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            process.start("runuser", QStringList{"-u", "postgres", "--", bin_ + "/" + command} + arguments);
        else
            process.start(bin_ + "/" + command, arguments);
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        error_ = command + ": " + QString::fromLocal8Bit(process.readAll());
        return false;
    }

    QTemporaryDir folder_{QDir::tempPath() + "/varnel-pg-XXXXXX"};
    QString bin_;
    QString error_;
    bool running_ = false;
    int databases_ = 0;
};
