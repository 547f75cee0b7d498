#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

struct pg_conn;
struct pg_result;

// Why the line database took no records, or answered no question.
struct LineProblem {
    enum class Kind {
        Setting, // the connection string is wrong, or holds a password
        Refused, // the server was reached and refused the login, the table or the records
        Away,    // the server is down, slow or can't be reached: later may work
    };
    Kind kind;
    QString text;
};

// One connection to the line's records database through libpq, used by one thread at a time.
// The connection string is libpq's own, so TLS is as its sslmode says; a password comes from
// libpq's own places (~/.pgpass, PGPASSWORD), never from the string.
class LineDatabase {
public:
    // Why the string can't name the database; nothing when it can.
    static std::optional<LineProblem> settingProblem(const QString &conninfo);
    // What the string names, "user@host:port/dbname" as given, for messages and shipping marks.
    static QString targetOf(const QString &conninfo);

    static std::variant<std::unique_ptr<LineDatabase>, LineProblem> connect(const QString &conninfo);
    // Connected, with the table of runs and its views made when the database lacks them: ready
    // to store records.
    static std::variant<std::unique_ptr<LineDatabase>, LineProblem> connectToShip(const QString &conninfo);
    ~LineDatabase();
    LineDatabase(const LineDatabase &) = delete;
    LineDatabase &operator=(const LineDatabase &) = delete;

    // Stores the rows the table lacks, by id, from a JSON array of shipped rows (see LineShipping);
    // how many it lacked.
    std::variant<int, LineProblem> store(const QByteArray &rows);
    // One statement's rows as text, a null field as a null string; a null parameter is SQL's null.
    std::variant<QList<QStringList>, LineProblem> query(const char *sql, const QStringList &parameters = {});

private:
    using Result = std::unique_ptr<pg_result, void (*)(pg_result *)>;

    explicit LineDatabase(pg_conn *connection);
    std::optional<LineProblem> prepare();
    std::variant<Result, LineProblem> exec(const char *sql, const QList<QByteArray> &parameters);
    static std::variant<QList<QStringList>, LineProblem> rowsOf(std::variant<Result, LineProblem> executed);

    pg_conn *connection_;
};
