#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The fields of one record line that the history lists, as the JSON holds them. A field the line
// lacks, or holds as another type, reads as QJsonValue reads it: empty, zero or false.
struct HistoryLine {
    int record = 0;
    QString start;
    QString ending;
    QString operation;
    QStringList paths; // of the files, as written
    int good = 0;
    int failed = 0;
    qint64 durationMs = 0;
    uint8_t socketsInUse = 0; // bit 0 MASTER, bits 1 to 6 PACK-1 to PACK-6

    bool operator==(const HistoryLine &) const = default;
};

// Reads the line with QJsonDocument; nothing when it isn't a JSON object.
std::optional<HistoryLine> jsonHistoryLine(QByteArrayView line);

// Reads a line in the plain form records are written in, many times faster than QJsonDocument
// does: a day can hold 100 000 runs. Gives nothing for a line it isn't sure of (damage, a \u
// escape, a fraction, a field twice, a field of another type, deep nesting), which
// jsonHistoryLine then decides; what it does give, jsonHistoryLine gives too.
std::optional<HistoryLine> quickHistoryLine(QByteArrayView line);
