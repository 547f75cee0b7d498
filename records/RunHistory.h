#pragma once

#include "records/HistoryJob.h"
#include "records/RunRecord.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

// One run as the history lists it.
struct HistoryRow {
    QString start; // as the record holds it, with its offset
    QString station;
    QString operation;
    QStringList files; // file names, without their folders
    int good = 0;
    int failed = 0;
    RunRecord::Ending ending = RunRecord::Ending::Finished;
    qint64 durationMs = 0;
    uint8_t socketsInUse = 0;      // bit 0 MASTER, bits 1 to 6 PACK-1 to PACK-6
    std::optional<HistoryJob> job; // none for a run of no job
};

// What a run came to for the operator: a failed chip fails the run even when the run went on
// to its end.
enum class RunOutcome { Good, Failed, Stopped, Refused };
RunOutcome outcomeOf(const HistoryRow &row);
QString outcomeText(RunOutcome outcome);

class HistoryLineReader;
// The run one record line holds; nothing for a damaged line or one of a later format.
std::optional<HistoryRow> historyRowOf(HistoryLineReader &reader, QByteArrayView line);

// A day's records, newest first, and how many lines were too damaged to read.
struct HistoryDay {
    QList<HistoryRow> rows;
    int skipped = 0;
};

// Reads one day's file, from its end, so the newest runs come first; a large file in two halves
// at once. A line that isn't a whole
// record is skipped and counted; blank lines hold nothing and are passed over. `newest`, when
// given, gets the first `newestCount` runs read as soon as they are, so a long day shows its
// latest runs at once. Stops early, with what it has, when `stop` is requested.
HistoryDay readHistoryDay(const QString &path, std::stop_token stop = {},
                          const std::function<void(const HistoryDay &)> &newest = {}, int newestCount = 1000);

// The days with a records file in `folder`, newest first.
QList<QDate> historyDays(const QString &folder);
