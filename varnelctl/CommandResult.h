#pragma once

#include "varnelctl/ExitStatus.h"

#include <QJsonObject>
#include <QStringList>

class MessageLog;

// What a command tells when it ends: as one JSON object on standard output, or as a short summary.
struct CommandResult {
    QString command;
    ExitStatus status = ExitStatus::Good;
    QJsonObject fields;   // the command's own parts of the JSON object
    QStringList summary;  // the lines printed without --json
    QStringList messages; // the engines' message boxes, in order, as shown

    // {"command", "result", "exitCode", the fields, "messages"}; each message is
    // {"text": as shown, "english": its English}.
    QJsonObject json() const;
    // Prints the result and gives the status to exit with (see outputsChecked). Standard error
    // that failed during the run is told in the result and in `log`.
    ExitStatus deliver(bool asJson, MessageLog &log);
    // As deliver, before there is a log: for what ends varnelctl before a command runs.
    ExitStatus deliverUnlogged(bool asJson);

private:
    void print(bool asJson) const;
};

// The status to exit with once standard output and error are flushed. When either failed, a status
// of 0 becomes OutputFailed and any other stands; standard output that failed is told on standard
// error (if that still works) and in `log`.
ExitStatus outputsChecked(ExitStatus status, MessageLog *log = nullptr);
