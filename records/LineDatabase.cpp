/*
 * Connects to a PostgreSQL database through libpq and stores run records in it. settingProblem
 * checks the connection string first. connect then opens it with added defaults, and on failure
 * pings the server to sort the failure into Setting, Refused or Away. connectToShip also runs
 * prepare, which sets a statement timeout and creates the schema once if the runs table is
 * missing. store and query both go through exec, which turns a failed statement into a
 * LineProblem.
 */
#include "records/LineDatabase.h"

#include "records/LineSchemaSql.h"

#include <libpq-fe.h>

#include <array>
#include <memory>

namespace {
using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// Parses the string as libpq does. On failure the pointer is null and, when asked, why holds
// libpq's message or a fallback. The error text is allocated by libpq, hence PQfreemem.
Options parsed(const QString &conninfo, QString *why = nullptr)
{
    char *error = nullptr;
    Options options(PQconninfoParse(conninfo.toUtf8().constData(), &error), &PQconninfoFree);
    if (!options && why)
        *why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("libpq can't read it");
    PQfreemem(error);
    return options;
}

QString valueOf(const Options &options, const char *keyword)
{
    // The array ends at an entry with no keyword; a keyword that is absent or unset gives an empty
    // string.
    for (const PQconninfoOption *option = options.get(); option && option->keyword; ++option)
        if (qstrcmp(option->keyword, keyword) == 0 && option->val)
            return QString::fromUtf8(option->val);
    return {};
}

// Ours come first, so that the string's own settings override them.
struct ConnectParameters {
    explicit ConnectParameters(const QString &conninfo) : conninfo(conninfo.toUtf8())
    {
        // A server that doesn't answer must not hold shipping, or a closing program, for long.
        if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
            add("connect_timeout", "10");
        add("fallback_application_name", "varnel");
        add("client_encoding", "UTF8");
        // The whole string goes in as dbname, and connect passes expand_dbname as 1, so libpq
        // expands it into its own settings.
        add("dbname", this->conninfo.constData());
        // Both arrays end with a null pair, as libpq requires; the five slots hold the four pairs
        // and that end.
        keywords[count] = nullptr;
        values[count] = nullptr;
    }
    void add(const char *keyword, const char *value)
    {
        keywords[count] = keyword;
        values[count++] = value;
    }

    // Keeps the UTF-8 bytes alive, since values points into them while libpq reads the arrays.
    QByteArray conninfo;
    std::array<const char *, 5> keywords{};
    std::array<const char *, 5> values{};
    int count = 0;
};

QString errorText(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}
} // namespace

std::optional<LineProblem> LineDatabase::settingProblem(const QString &conninfo)
{
    QString why;
    const Options options = parsed(conninfo, &why);
    if (!options)
        return LineProblem{LineProblem::Kind::Setting,
                           QStringLiteral("the records database setting can't be read: %1").arg(why)};
    if (!valueOf(options, "password").isEmpty())
        return LineProblem{LineProblem::Kind::Setting,
                           QStringLiteral("the records database setting holds a password. Keep it in ~/.pgpass or "
                                          "PGPASSWORD instead, and take it out of the setting.")};
    return std::nullopt;
}

// Where the string points, as user@host:port/dbname with unset parts left out: "host=db user=line
// port=5433 dbname=runs" gives "line@db:5433/runs", and "dbname=runs" alone gives "/runs".
QString LineDatabase::targetOf(const QString &conninfo)
{
    const Options options = parsed(conninfo);
    if (!options)
        return QStringLiteral("(unreadable setting)");
    QString target = valueOf(options, "host");
    if (target.isEmpty())
        target = valueOf(options, "hostaddr");
    if (const QString user = valueOf(options, "user"); !user.isEmpty())
        target = user + QLatin1Char('@') + target;
    if (const QString port = valueOf(options, "port"); !port.isEmpty())
        target += QLatin1Char(':') + port;
    return target + QLatin1Char('/') + valueOf(options, "dbname");
}

std::variant<std::unique_ptr<LineDatabase>, LineProblem> LineDatabase::connect(const QString &conninfo)
{
    if (auto problem = settingProblem(conninfo))
        return *problem;
    const ConnectParameters parameters(conninfo);
    // Succeeds only with a connection in CONNECTION_OK; a null return means libpq couldn't
    // allocate one.
    PGconn *connection = PQconnectdbParams(parameters.keywords.data(), parameters.values.data(), 1);
    if (connection && PQstatus(connection) == CONNECTION_OK)
        return std::unique_ptr<LineDatabase>(new LineDatabase(connection));
    const QString why = connection ? errorText(connection) : QStringLiteral("out of memory");
    PQfinish(connection);
    // A server that accepts connections and still refused this one refused its login (or the
    // database it named); one that doesn't answer may answer later.
    switch (PQpingParams(parameters.keywords.data(), parameters.values.data(), 1)) {
    case PQPING_OK: return LineProblem{LineProblem::Kind::Refused, why};
    // PQPING_NO_ATTEMPT means libpq never tried to reach a server, so the setting itself is at
    // fault.
    case PQPING_NO_ATTEMPT: return LineProblem{LineProblem::Kind::Setting, why};
    case PQPING_REJECT:
    case PQPING_NO_RESPONSE: break;
    }
    return LineProblem{LineProblem::Kind::Away, why};
}

std::variant<std::unique_ptr<LineDatabase>, LineProblem> LineDatabase::connectToShip(const QString &conninfo)
{
    auto connected = connect(conninfo);
    if (auto *database = std::get_if<std::unique_ptr<LineDatabase>>(&connected)) {
        // When prepare fails, its problem is returned and the database in connected is destroyed
        // with it, which closes the connection.
        if (auto problem = (*database)->prepare())
            return *problem;
    }
    return connected;
}

LineDatabase::LineDatabase(pg_conn *connection) : connection_(connection) {}

LineDatabase::~LineDatabase()
{
    PQfinish(connection_);
}

std::optional<LineProblem> LineDatabase::prepare()
{
    // A slow statement must end, or shipping would wait for it for ever.
    if (auto set = exec("SET statement_timeout = '60s'", {}); auto *problem = std::get_if<LineProblem>(&set))
        return *problem;
    // to_regclass yields null for a missing table, so the query answers true only when varnel_runs
    // exists.
    const auto present = query("SELECT to_regclass('varnel_runs') IS NOT NULL");
    if (const auto *problem = std::get_if<LineProblem>(&present))
        return *problem;
    // Booleans come back as the text "t" or "f". An empty result also reads as absent, and leads
    // to creating the schema.
    if (std::get<QList<QStringList>>(present).value(0).value(0) == QLatin1String("t"))
        return std::nullopt;
    // Stations starting together make it once: the lock lasts until the transaction ends.
    const QByteArray make = QByteArrayLiteral("BEGIN; SELECT pg_advisory_xact_lock(7373626); ") + kLineSchemaSql
                            + QByteArrayLiteral("; COMMIT;");
    if (auto made = exec(make.constData(), {}); auto *problem = std::get_if<LineProblem>(&made)) {
        // An error inside the batch leaves the transaction open and aborted; ROLLBACK returns the
        // session to normal so that later statements run.
        PQclear(PQexec(connection_, "ROLLBACK"));
        return *problem;
    }
    return std::nullopt;
}

// Inserts each element of a JSON array of run rows in one statement. A row whose id is already
// stored is skipped rather than raising an error.
std::variant<int, LineProblem> LineDatabase::store(const QByteArray &rows)
{
    static constexpr char kInsert[] = R"sql(
INSERT INTO varnel_runs (id, station, day, started_at, ended_at, operation, ending, good, failed,
                         job, job_sha256, image, box_serial, record)
SELECT (r->>'id')::uuid, r->>'station', (r->>'day')::date, (r->>'start')::timestamptz,
       (r->>'end')::timestamptz, r->>'operation', r->>'ending', (r->>'good')::integer,
       (r->>'failed')::integer, r->>'job', r->>'jobSha256', r->>'image', r->>'boxSerial', r->'record'
FROM jsonb_array_elements($1::jsonb) AS r
ON CONFLICT (id) DO NOTHING)sql";
    auto result = exec(kInsert, {rows});
    if (auto *problem = std::get_if<LineProblem>(&result))
        return *problem;
    // PQcmdTuples gives the inserted count as text: sending five rows, two of whose ids already
    // exist, yields 3.
    return QByteArray(PQcmdTuples(std::get<Result>(result).get())).toInt();
}

std::variant<QList<QStringList>, LineProblem> LineDatabase::query(const char *sql, const QStringList &parameters)
{
    QList<QByteArray> values;
    for (const QString &parameter : parameters)
        values << parameter.toUtf8();
    return rowsOf(exec(sql, values));
}

std::variant<QList<QStringList>, LineProblem> LineDatabase::rowsOf(std::variant<Result, LineProblem> executed)
{
    if (auto *problem = std::get_if<LineProblem>(&executed))
        return *problem;
    const PGresult *result = std::get<Result>(executed).get();
    QList<QStringList> rows;
    const int columns = PQnfields(result);
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList fields;
        for (int column = 0; column < columns; ++column)
            fields << (PQgetisnull(result, row, column)
                           ? QString()
                           : QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
        rows << fields;
    }
    return rows;
}

std::variant<LineDatabase::Result, LineProblem> LineDatabase::exec(const char *sql, const QList<QByteArray> &parameters)
{
    std::vector<const char *> values;
    for (const QByteArray &parameter : parameters)
        values.push_back(parameter.isNull() ? nullptr : parameter.constData());
    // Statements without parameters may be several, as the schema's are.
    Result result(values.empty()
                      ? PQexec(connection_, sql)
                      : PQexecParams(connection_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
                  &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // Lost connections, cancelled or timed-out statements and a server short of resources or
    // shutting down pass; anything else is the server's no.
    const QByteArray state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    // Sorted by SQLSTATE class: a deadlock, 40P01, is Away and may succeed later, while a unique
    // violation, 23505, is Refused. A dropped connection is Away whatever the state.
    const bool passing = PQstatus(connection_) != CONNECTION_OK || state.startsWith("08") || state.startsWith("40")
                         || state.startsWith("53") || state.startsWith("57") || state.startsWith("58");
    // The server's own words, without the statement it quotes.
    const QString primary = QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY));
    // When the result carries no primary message, the connection's own error text is used instead.
    return LineProblem{passing ? LineProblem::Kind::Away : LineProblem::Kind::Refused,
                       primary.isEmpty() ? errorText(connection_) : primary};
}
