#include "records/RunHistory.h"

#include "records/HistoryLine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace {
std::optional<RunRecord::Ending> endingOf(const QString &name)
{
    for (auto ending : {RunRecord::Ending::Finished, RunRecord::Ending::Failed, RunRecord::Ending::Stopped,
                        RunRecord::Ending::Refused})
        if (name == endingText(ending))
            return ending;
    return std::nullopt;
}

struct Parsed {
    HistoryRow row;
    qint64 start = 0; // ms since the epoch, for the order
};

std::optional<Parsed> parseLine(HistoryLineReader &reader, QByteArrayView line)
{
    auto fields = reader.read(line);
    if (!fields)
        return std::nullopt;
    const QDateTime start = QDateTime::fromString(fields->start, Qt::ISODateWithMs);
    const auto ending = endingOf(fields->ending);
    if (fields->record < 1 || fields->record > RunRecord::kFormat || !start.isValid() || !ending)
        return std::nullopt;
    Parsed parsed{{}, start.toMSecsSinceEpoch()};
    HistoryRow &row = parsed.row;
    row.start = std::move(fields->start);
    row.station = std::move(fields->station);
    row.ending = *ending;
    row.operation = std::move(fields->operation);
    for (const QString &path : std::as_const(fields->paths))
        row.files << QFileInfo(path).fileName();
    row.good = fields->good;
    row.failed = fields->failed;
    row.durationMs = fields->durationMs;
    row.socketsInUse = fields->socketsInUse;
    row.job = std::move(fields->job);
    return parsed;
}
} // namespace

std::optional<HistoryRow> historyRowOf(HistoryLineReader &reader, QByteArrayView line)
{
    auto parsed = parseLine(reader, line);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed->row);
}

RunOutcome outcomeOf(const HistoryRow &row)
{
    // A stopped run is told as stopped whatever chips failed before the stop.
    if (row.ending == RunRecord::Ending::Refused)
        return RunOutcome::Refused;
    if (row.ending == RunRecord::Ending::Stopped)
        return RunOutcome::Stopped;
    return row.failed > 0 || row.ending == RunRecord::Ending::Failed ? RunOutcome::Failed : RunOutcome::Good;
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
// The runs read from one part of a day's file, newest line first.
struct Part {
    std::vector<Parsed> parsed;
    int skipped = 0;
};

// Newest first; runs that started together keep the order they were read in, the later line first.
HistoryDay sortedDay(Part part)
{
    std::vector<Parsed *> order;
    order.reserve(part.parsed.size());
    for (Parsed &entry : part.parsed)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(), [](const Parsed *a, const Parsed *b) { return a->start > b->start; });
    HistoryDay day;
    day.skipped = part.skipped;
    day.rows.reserve(qsizetype(order.size()));
    for (Parsed *entry : order)
        day.rows.append(std::move(entry->row));
    return day;
}

// Reads the lines in bytes [begin, end) of the file from the back; `newest` gets the first
// `newestCount` runs as soon as they are read.
Part readPart(const QString &path, qint64 begin, qint64 end, std::stop_token stop,
              const std::function<void(const HistoryDay &)> &newest, int newestCount)
{
    constexpr qint64 kChunk = 1 << 20;
    Part part;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return part;
    bool newestSent = !newest;
    // Each part is read on a thread of its own, with a reader of its own.
    HistoryLineReader reader;
    // The bytes not yet split into lines: a chunk read from before them, and the start of a line
    // that began in an earlier chunk.
    QByteArray pending;
    std::vector<QByteArrayView> lines;
    for (qint64 position = end; position > begin && !stop.stop_requested();) {
        const qint64 from = std::max(begin, position - kChunk);
        if (!file.seek(from))
            break;
        pending.prepend(file.read(position - from));
        if (file.pos() != position)
            break;
        position = from;
        // The first line of the chunk may go on in the chunk before: it waits, unless it is the
        // part's first.
        const qsizetype first = position > begin ? pending.indexOf('\n') + 1 : 0;
        if (position > begin && first == 0)
            continue;
        // Found from the front, where the search is fast, and read from the back.
        lines.clear();
        for (qsizetype at = first; at < pending.size();) {
            qsizetype newline = pending.indexOf('\n', at);
            if (newline < 0)
                newline = pending.size();
            lines.emplace_back(pending.constData() + at, newline - at);
            at = newline + 1;
        }
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->trimmed().isEmpty())
                continue;
            if (auto entry = parseLine(reader, *line))
                part.parsed.push_back(std::move(*entry));
            else
                ++part.skipped;
        }
        pending.truncate(first);
        if (!newestSent && part.parsed.size() >= size_t(newestCount)) {
            newest(sortedDay(part));
            newestSent = true;
        }
    }
    return part;
}

// Where a large file of `size` bytes splits in two at a line's start, so both halves are read at
// once; 0 for one too small to be worth a second thread, or without a line's end past its middle.
qint64 splitOf(const QString &path, qint64 size)
{
    constexpr qint64 kLarge = 8 << 20;
    constexpr qint64 kLongestLine = 1 << 20;
    QFile file(path);
    if (size < kLarge || !file.open(QIODevice::ReadOnly) || !file.seek(size / 2))
        return 0;
    const qsizetype newline = file.read(std::min(kLongestLine, size - size / 2)).indexOf('\n');
    return newline < 0 ? 0 : size / 2 + newline + 1;
}
} // namespace

HistoryDay readHistoryDay(const QString &path, std::stop_token stop,
                          const std::function<void(const HistoryDay &)> &newest, int newestCount)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 split = splitOf(path, size);
    Part older;
    std::jthread first;
    if (split > 0)
        first = std::jthread([&] { older = readPart(path, 0, split, stop, {}, 0); });
    Part day = readPart(path, split, size, stop, newest, newestCount);
    if (first.joinable())
        first.join();
    day.parsed.insert(day.parsed.end(), std::make_move_iterator(older.parsed.begin()),
                      std::make_move_iterator(older.parsed.end()));
    day.skipped += older.skipped;
    return sortedDay(std::move(day));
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
