#include "records/RunHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {
std::optional<RunRecord::Ending> endingOf(const QString &name)
{
    for (auto ending : {RunRecord::Ending::Finished, RunRecord::Ending::Failed, RunRecord::Ending::Stopped,
                        RunRecord::Ending::Refused})
        if (name == endingText(ending))
            return ending;
    return std::nullopt;
}

int socketIndex(const QString &name)
{
    if (name == QLatin1String("MASTER"))
        return 0;
    if (name.size() == 6 && name.startsWith(QLatin1String("PACK-")) && name[5] >= QLatin1Char('1')
        && name[5] <= QLatin1Char('6'))
        return name[5].unicode() - '0';
    return -1;
}

struct Parsed {
    HistoryRow row;
    QDateTime start;
};

std::optional<Parsed> parseLine(QByteArrayView line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    Parsed parsed;
    HistoryRow &row = parsed.row;
    row.start = json.value(QLatin1String("start")).toString();
    parsed.start = QDateTime::fromString(row.start, Qt::ISODateWithMs);
    const auto ending = endingOf(json.value(QLatin1String("ending")).toString());
    if (json.value(QLatin1String("record")).toInt() != 1 || !parsed.start.isValid() || !ending)
        return std::nullopt;
    row.ending = *ending;
    row.operation = json.value(QLatin1String("operation")).toString();
    for (const QJsonValue file : json.value(QLatin1String("files")).toArray())
        row.files << QFileInfo(file.toObject().value(QLatin1String("path")).toString()).fileName();
    const QJsonObject totals = json.value(QLatin1String("totals")).toObject();
    row.good = totals.value(QLatin1String("good")).toInt();
    row.failed = totals.value(QLatin1String("failed")).toInt();
    row.durationMs = json.value(QLatin1String("durationMs")).toInteger();
    for (const QJsonValue socket : json.value(QLatin1String("sockets")).toArray()) {
        const QJsonObject entry = socket.toObject();
        const int index = socketIndex(entry.value(QLatin1String("socket")).toString());
        if (index >= 0 && entry.value(QLatin1String("inUse")).toBool())
            row.socketsInUse |= uint8_t(1u << index);
    }
    return parsed;
}
} // namespace

RunOutcome outcomeOf(const HistoryRow &row)
{
    if (row.ending == RunRecord::Ending::Refused)
        return RunOutcome::Refused;
    if (row.failed > 0 || row.ending == RunRecord::Ending::Failed)
        return RunOutcome::Failed;
    return row.ending == RunRecord::Ending::Stopped ? RunOutcome::Stopped : RunOutcome::Good;
}

QString outcomeText(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Good: return QStringLiteral("good");
    case RunOutcome::Failed: return QStringLiteral("failed");
    case RunOutcome::Stopped: return QStringLiteral("stopped");
    case RunOutcome::Refused: break;
    }
    return QStringLiteral("refused");
}

namespace {
// Newest first; runs that started together keep the order they were read in, the later line first.
HistoryDay sortedDay(std::vector<Parsed> parsed, int skipped)
{
    std::stable_sort(parsed.begin(), parsed.end(), [](const Parsed &a, const Parsed &b) { return a.start > b.start; });
    HistoryDay day;
    day.skipped = skipped;
    day.rows.reserve(qsizetype(parsed.size()));
    for (Parsed &entry : parsed)
        day.rows.append(std::move(entry.row));
    return day;
}
} // namespace

HistoryDay readHistoryDay(const QString &path, std::stop_token stop,
                          const std::function<void(const HistoryDay &)> &newest, int newestCount)
{
    constexpr qint64 kChunk = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Parsed> parsed;
    int skipped = 0;
    bool newestSent = !newest;
    // The bytes not yet split into lines: a chunk read from before them, and the start of a line
    // that began in an earlier chunk.
    QByteArray pending;
    for (qint64 position = file.size(); position > 0 && !stop.stop_requested();) {
        const qint64 from = std::max<qint64>(0, position - kChunk);
        if (!file.seek(from))
            break;
        pending.prepend(file.read(position - from));
        if (file.pos() != position)
            break;
        position = from;
        // The first line of the chunk may go on in the chunk before: it waits, unless it is the
        // file's first.
        const qsizetype first = position > 0 ? pending.indexOf('\n') + 1 : 0;
        if (position > 0 && first == 0)
            continue;
        for (qsizetype end = pending.size(); end > first;) {
            const qsizetype newline = pending.lastIndexOf('\n', end - 1);
            const qsizetype begin = std::max(newline + 1, first);
            const QByteArrayView line(pending.constData() + begin, end - begin);
            end = begin > first ? begin - 1 : first;
            if (line.trimmed().isEmpty())
                continue;
            if (auto entry = parseLine(line))
                parsed.push_back(std::move(*entry));
            else
                ++skipped;
        }
        pending.truncate(first);
        if (!newestSent && parsed.size() >= size_t(newestCount)) {
            newest(sortedDay(parsed, skipped));
            newestSent = true;
        }
    }
    return sortedDay(std::move(parsed), skipped);
}

QList<QDate> historyDays(const QString &folder)
{
    QList<QDate> days;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        const QDate day = QDate::fromString(name.chopped(6), Qt::ISODate);
        if (day.isValid())
            days.append(day);
    }
    return days;
}
