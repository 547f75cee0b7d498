/*
 * Reads the history's three views from the line database: the days with runs, the stations that
 * shipped, and one page of a day's runs. Each function runs one statement through
 * LineDatabase::query. A problem is returned as it came; otherwise the text rows are turned into
 * dates, names or read runs.
 */
#include "records/LineHistory.h"

#include "records/HistoryLine.h"

// The recursive query starts at the newest day. Each step then asks for the largest day below the
// last one, so distinct days are found by index rather than by scanning every run. It ends when
// the subquery yields null, which the final WHERE drops.
std::variant<QList<QDate>, LineProblem> lineDays(LineDatabase &database)
{
    // One index probe a day, however many runs each holds.
    static constexpr char kDays[] = R"sql(
WITH RECURSIVE days(day) AS (
    (SELECT day FROM varnel_runs ORDER BY day DESC LIMIT 1)
    UNION ALL
    SELECT (SELECT r.day FROM varnel_runs r WHERE r.day < days.day ORDER BY r.day DESC LIMIT 1)
    FROM days WHERE days.day IS NOT NULL)
SELECT day FROM days WHERE day IS NOT NULL)sql";
    auto rows = database.query(kDays);
    if (auto *problem = std::get_if<LineProblem>(&rows))
        return *problem;
    QList<QDate> days;
    for (const QStringList &row : std::get<QList<QStringList>>(rows))
        days << QDate::fromString(row.value(0), Qt::ISODate);
    return days;
}

std::variant<QStringList, LineProblem> lineStations(LineDatabase &database)
{
    // The same skip-scan as lineDays, but ascending: each step takes the smallest station name
    // greater than the last.
    static constexpr char kStations[] = R"sql(
WITH RECURSIVE stations(station) AS (
    (SELECT station FROM varnel_runs ORDER BY station LIMIT 1)
    UNION ALL
    SELECT (SELECT r.station FROM varnel_runs r WHERE r.station > stations.station ORDER BY r.station LIMIT 1)
    FROM stations WHERE stations.station IS NOT NULL)
SELECT station FROM stations WHERE station IS NOT NULL)sql";
    auto rows = database.query(kStations);
    if (auto *problem = std::get_if<LineProblem>(&rows))
        return *problem;
    QStringList stations;
    for (const QStringList &row : std::get<QList<QStringList>>(rows))
        stations << row.value(0);
    return stations;
}

std::variant<HistoryDay, LineProblem> lineRuns(LineDatabase &database, const LinePage &page)
{
    // coalesce lets a null or empty $2 match every station. A null $4 gives LIMIT null, which
    // PostgreSQL reads as no limit. Ordering by id after started_at keeps pages apart when runs
    // start at the same moment.
    static constexpr char kRuns[] = R"sql(
SELECT station, record::text FROM varnel_runs
WHERE day = $1::date AND (coalesce($2, '') = '' OR station = $2)
ORDER BY started_at DESC, id
OFFSET $3::bigint LIMIT $4::bigint)sql";
    // A negative count becomes a null string, so SQL null, so all that remain. For example, skip
    // 20 and count 10 give OFFSET 20 LIMIT 10: the 21st to 30th newest runs.
    auto rows = database.query(kRuns, {page.day.toString(Qt::ISODate), page.station, QString::number(page.skip),
                                       page.count < 0 ? QString() : QString::number(page.count)});
    if (auto *problem = std::get_if<LineProblem>(&rows))
        return *problem;
    HistoryDay day;
    HistoryLineReader reader;
    for (const QStringList &row : std::get<QList<QStringList>>(rows)) {
        auto run = historyRowOf(reader, row.value(1).toUtf8());
        if (!run) {
            ++day.skipped;
            continue;
        }
        // Records of the first format name no station: the one that shipped them does.
        run->station = row.value(0);
        day.rows << std::move(*run);
    }
    return day;
}
