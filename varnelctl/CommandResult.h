#pragma once

#include "varnelctl/ExitStatus.h"

#include <QJsonObject>
#include <QStringList>

// What a command tells when it ends: as one JSON object on standard output, or as a short summary.
struct CommandResult {
    QString command;
    ExitStatus status = ExitStatus::Good;
    QJsonObject fields;   // the command's own parts of the JSON object
    QStringList summary;  // the lines printed without --json
    QStringList messages; // the engines' message boxes, in order

    // {"command", "result", "exitCode", the fields, "messages"}.
    QJsonObject json() const;
    void print(bool asJson) const;
};
