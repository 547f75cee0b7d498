#pragma once

#include "records/HistoryJob.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// The fields of one record line that the history lists, as the JSON holds them. A field the line
// lacks, or holds as another type, reads as empty, zero, false or none; so does a number that is no
// whole number of the field's range (1.0 and 1e3 are whole). A field given twice reads as the last.
struct HistoryLine {
    int record = 0;
    QString start;
    QString station; // empty in format 1 records
    QString ending;
    QString operation;
    QStringList paths; // of the files, as written; empty for an entry that is no object
    int good = 0;
    int failed = 0;
    qint64 durationMs = 0;
    uint8_t socketsInUse = 0;      // bit 0 MASTER, bits 1 to 6 PACK-1 to PACK-6
    std::optional<HistoryJob> job; // none for a run of no job: null, or no field in older records

    bool operator==(const HistoryLine &) const = default;
};

// Reads record lines. It keeps its parser and buffers from one line to the next, so a thread
// reading a day keeps one reader; a reader serves one thread at a time.
class HistoryLineReader {
public:
    HistoryLineReader();
    ~HistoryLineReader();
    HistoryLineReader(const HistoryLineReader &) = delete;
    HistoryLineReader &operator=(const HistoryLineReader &) = delete;

    // Nothing unless the line is one whole JSON object (RFC 8259: no raw control characters or
    // unknown escapes in strings, no "1." or ".5"), nested at most 64 deep.
    std::optional<HistoryLine> read(QByteArrayView line);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};
