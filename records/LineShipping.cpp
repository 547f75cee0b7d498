/*
 * Ships day files of run records to the line database. shipRecords walks the days oldest first,
 * and shipDay reads each day file from its mark. Each whole line is turned into a row by
 * shippedRow, and up to kBatchLines rows are gathered into one JSON array. shipBatch stores the
 * array and adds to the counts. A day's mark moves only after the database has taken a batch, so a
 * pass that fails or stops resumes after the last stored batch.
 */
#include "records/LineShipping.h"

#include "records/RecordBook.h"
#include "records/RunHistory.h"
#include "records/ShippingMarks.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace {
// The namespace of the ids made for format 1 records.
const QUuid kFormat1Records(QStringLiteral("{6f1d7a52-3c0e-4b7e-9a55-6a2e1c9b8d40}"));

constexpr int kBatchLines = 1000;

// A missing, null or non-string value becomes JSON null, so those columns hold text or null.
QJsonValue textOrNull(const QJsonValue &value)
{
    return value.isString() ? value : QJsonValue(QJsonValue::Null);
}

// One batch of a day's lines: the rows, and where in the file the last line ended.
struct Batch {
    // Only the opening bracket is here; shipBatch adds the closing one just before storing.
    QByteArray rows = "[";
    int lines = 0;
    qint64 end = 0;
};

// An empty batch is not sent. On a problem the counts stay untouched, so sent and stored cover
// only batches the database took.
std::optional<LineProblem> shipBatch(LineDatabase &database, Batch &batch, ShipCount &count)
{
    if (batch.lines == 0)
        return std::nullopt;
    batch.rows += ']';
    const auto stored = database.store(batch.rows);
    if (const auto *problem = std::get_if<LineProblem>(&stored))
        return *problem;
    count.sent += batch.lines;
    count.stored += std::get<int>(stored);
    return std::nullopt;
}

std::optional<LineProblem> shipDay(LineDatabase &database, const QString &path, QDate day, const LineSetup &setup,
                                   const ShippingMarks &marks, ShipScope scope, ShipCount &count, std::stop_token stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Everything starts at 0 and reads every line; Waiting starts at the day's mark. For example,
    // a mark of 4096 on a 3000-byte file seeks back to 0.
    const qint64 mark = scope == ShipScope::Waiting ? marks.of(day) : 0;
    // A mark past the end belongs to a file that was replaced: all of it is shipped again.
    if (mark > 0 && (mark > file.size() || !file.seek(mark)))
        file.seek(0);
    // end starts at the read position, so a day with no new whole line keeps its mark.
    Batch batch{.end = file.pos()};
    while (!stop.stop_requested()) {
        const QByteArray read = file.readLine();
        // A line still being written, or cut short, waits for its end.
        if (!read.endsWith('\n'))
            break;
        const QByteArray line = read.trimmed();
        if (const auto row = shippedRow(line, setup.station))
            batch.rows += (batch.lines++ ? "," : "") + *row;
        else if (!line.isEmpty())
            ++count.damaged;
        batch.end = file.pos();
        if (batch.lines == kBatchLines) {
            if (auto problem = shipBatch(database, batch, count))
                return problem;
            marks.set(day, batch.end);
            // The fresh batch keeps end, so if no further line is read, the mark stays where the
            // last batch set it.
            batch = Batch{.end = batch.end};
        }
    }
    if (auto problem = shipBatch(database, batch, count))
        return problem;
    // The mark is written only when it moved. A line that ends without a newline leaves end just
    // after the last newline, so it is read again on the next pass.
    if (batch.end != mark)
        marks.set(day, batch.end);
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> shippedRow(QByteArrayView line, const QString &station)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    const QJsonObject record = document.object();
    const QString startText = record.value(QLatin1String("start")).toString();
    const QDateTime start = QDateTime::fromString(startText, Qt::ISODateWithMs);
    // A line that isn't a JSON object, or whose start isn't an ISO date-time, is damaged.
    if (!document.isObject() || !start.isValid())
        return std::nullopt;
    // A missing id, or text that isn't a UUID, gives a null QUuid, so an id is made from the
    // bytes.
    QUuid id(record.value(QLatin1String("id")).toString());
    if (id.isNull())
        id = QUuid::createUuidV5(kFormat1Records, line.toByteArray());
    const QString ownStation = record.value(QLatin1String("station")).toString();
    const QString end = record.value(QLatin1String("end")).toString();
    const QJsonObject totals = record.value(QLatin1String("totals")).toObject();
    const QJsonObject job = record.value(QLatin1String("job")).toObject();
    // The day is the start's own date, as written in the record. end is kept only when it parses,
    // else it is null. A missing good or failed count ships as 0.
    const QJsonObject row{
        {"id", id.toString(QUuid::WithoutBraces)},
        {"station", ownStation.isEmpty() ? station : ownStation},
        {"day", start.date().toString(Qt::ISODate)},
        {"start", startText},
        {"end", QDateTime::fromString(end, Qt::ISODateWithMs).isValid() ? QJsonValue(end) : QJsonValue()},
        {"operation", record.value(QLatin1String("operation")).toString()},
        {"ending", record.value(QLatin1String("ending")).toString()},
        {"good", totals.value(QLatin1String("good")).toInt()},
        {"failed", totals.value(QLatin1String("failed")).toInt()},
        {"job", textOrNull(job.value(QLatin1String("name")))},
        {"jobSha256", textOrNull(job.value(QLatin1String("sha256")))},
        {"image", textOrNull(record.value(QLatin1String("image")).toObject().value(QLatin1String("name")))},
        {"boxSerial", textOrNull(record.value(QLatin1String("box")).toObject().value(QLatin1String("serial")))},
        {"record", record},
    };
    QByteArray text = QJsonDocument(row).toJson(QJsonDocument::Compact);
    // jsonb can't hold a NUL character.
    if (text.contains("\\u0000"))
        return std::nullopt;
    return text;
}

std::variant<ShipCount, LineProblem> shipRecords(LineDatabase &database, const QString &folder, const LineSetup &setup,
                                                 ShipScope scope, std::stop_token stop)
{
    const ShippingMarks marks(folder, LineDatabase::targetOf(setup.database));
    const ShippingMarks::Hold hold(marks);
    const RecordBook book(folder);
    QList<QDate> days = historyDays(folder);
    // historyDays' order is reversed for the oldest-first walk.
    std::reverse(days.begin(), days.end());
    ShipCount count;
    for (const QDate &day : std::as_const(days)) {
        if (stop.stop_requested())
            break;
        // A problem ends the whole pass at once. Later days wait for the next pass, and the counts
        // so far are not returned.
        if (auto problem = shipDay(database, book.fileOf(day), day, setup, marks, scope, count, stop))
            return *problem;
    }
    return count;
}

QString shippingProblemText(const LineProblem &problem, const QString &database)
{
    const QString target = LineDatabase::targetOf(database);
    // Away and any kind not listed fall through to the last message. The Setting message names no
    // target, only the problem's text.
    switch (problem.kind) {
    case LineProblem::Kind::Setting:
        return QStringLiteral("Run records can't be shipped to the line database: %1\r\n"
                              "They are kept on this PC; once the setting is right, "
                              "\"varnelctl records sync\" ships them.")
            .arg(problem.text);
    case LineProblem::Kind::Refused:
        return QStringLiteral("The line database %1 refused the run records: %2\r\n"
                              "They are kept on this PC and shipped once it takes them.")
            .arg(target, problem.text);
    case LineProblem::Kind::Away: break;
    }
    return QStringLiteral("The line database %1 can't be reached: %2\r\n"
                          "Run records wait on this PC and are shipped later.")
        .arg(target, problem.text);
}
