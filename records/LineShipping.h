#pragma once

#include "records/LineDatabase.h"
#include "records/LineSetup.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stop_token>
#include <variant>

// What a shipping pass did: lines sent, rows the database lacked and stored, and lines that hold
// no record it can store (damaged), which are passed over.
struct ShipCount {
    int sent = 0;
    int stored = 0;
    int damaged = 0;
};

// The row one record line ships as: the record whole, with what the table's columns hold. A
// record of format 1 has no id or station: it gets an id made from its bytes, so shipping it
// again gives the same, and the station that ships it. Nothing for a damaged line.
std::optional<QByteArray> shippedRow(QByteArrayView line, const QString &station);

enum class ShipScope {
    Waiting,    // the lines after each day's shipping mark
    Everything, // every line, for the database to keep those it lacks
};

// Ships the records kept in `folder` to the database `setup` names, oldest day first, a batch at
// a time, each batch's mark set once the database has it. Stops between batches when asked.
std::variant<ShipCount, LineProblem> shipRecords(LineDatabase &database, const QString &folder, const LineSetup &setup,
                                                 ShipScope scope, std::stop_token stop = {});

// A problem of shipping as the operator reads it, naming the database as the setting does.
QString shippingProblemText(const LineProblem &problem, const QString &database);
