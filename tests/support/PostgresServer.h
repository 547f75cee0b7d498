#pragma once

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

// A PostgreSQL server of Debian's package, for one test program: a cluster of its own in a
// temporary folder, reached only through the Unix socket in that folder. The server refuses to run
// as root, so when the tests do, it runs as the `postgres` user. Its superuser is `postgres`, and
// trusted; the role `varnel_password` logs in only with the password "right".
// Its commands are started with posix_spawn, not QProcess: QProcess's child shares this process's
// memory until it execs, and ThreadSanitizer then loses track of the locks this process takes.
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
            if (run({"chown", "postgres:postgres", folder_.path()}) != 0) {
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
        QByteArray out;
        if (run({bin_ + "/psql", "-X", "-At", "-v", "ON_ERROR_STOP=1", "-d", conninfo(database), "-c", statement}, &out)
            != 0)
            qWarning("psql: %s", out.constData());
        return QString::fromUtf8(out).trimmed();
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
        const QStringList program = QStringList{bin_ + "/" + command} + arguments;
        QByteArray out;
        if (run(::geteuid() == 0 ? QStringList{"runuser", "-u", "postgres", "--"} + program : program, &out) == 0)
            return true;
        error_ = command + ": " + QString::fromLocal8Bit(out);
        return false;
    }

    // Runs the program and waits for it: its exit status, -1 when it didn't run or end; its
    // standard output and error into `out`.
    static int run(const QStringList &argv, QByteArray *out = nullptr)
    {
        std::vector<QByteArray> words;
        for (const QString &word : argv)
            words.push_back(word.toLocal8Bit());
        std::vector<char *> pointers;
        for (QByteArray &word : words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
        // Both ends close on exec: only the child's standard output and error stay, so the server
        // pg_ctl leaves running doesn't hold the pipe open.
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
        posix_spawn_file_actions_adddup2(&actions, channel[1], 2);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            if (out)
                out->append(buffer, n);
        ::close(channel[0]);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    QTemporaryDir folder_{QDir::tempPath() + "/varnel-pg-XXXXXX"};
    QString bin_;
    QString error_;
    bool running_ = false;
    int databases_ = 0;
};
