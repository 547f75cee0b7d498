#pragma once

#include "records/LineDatabase.h"
#include "records/RunHistory.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <variant>

// What the history asks of the line database: its days and stations, and the runs of a day.

// The days with runs at any station, newest first.
std::variant<QList<QDate>, LineProblem> lineDays(LineDatabase &database);
// The stations that shipped runs, by name.
std::variant<QStringList, LineProblem> lineStations(LineDatabase &database);

// Which of a day's runs to read: of one station or all (empty), the newest `count` after the
// newest `skip`; all that remain when `count` is negative.
struct LinePage {
    QDate day;
    QString station;
    int skip = 0;
    int count = -1;
};
// The runs of the page, newest first; a row the history can't read is counted as skipped.
std::variant<HistoryDay, LineProblem> lineRuns(LineDatabase &database, const LinePage &page);
