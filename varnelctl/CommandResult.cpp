/*
 * Renders a command's result and settles the exit status after checking the console streams.
 * deliver first checks standard error and notes a failure inside the result itself, then prints,
 * then lets outputsChecked check both streams. deliverUnlogged skips the first check and the log.
 */
#include "varnelctl/CommandResult.h"

#include "link/MessageLog.h"
#include "platform/ConsoleStreams.h"
#include "platform/EnglishText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {
constexpr char kErrorLost[] = "varnelctl: standard error couldn't be written: progress and messages are missing.";
constexpr char kOutputLost[] = "varnelctl: standard output couldn't be written: the result is missing.";

ExitStatus withFailedOutput(ExitStatus status)
{
    // Only Good is replaced, so a real failure's own status is never hidden by OutputFailed.
    return status == ExitStatus::Good ? ExitStatus::OutputFailed : status;
}
} // namespace

QJsonObject CommandResult::json() const
{
    // The fields are copied first, so the fixed keys inserted after them win over any field with
    // the same name.
    QJsonObject object = fields;
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("result"), QString::fromLatin1(statusName(status)));
    object.insert(QStringLiteral("exitCode"), int(status));
    QJsonArray shown;
    for (const QString &text : messages)
        shown.append(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("english"), englishtext::of(text)}});
    object.insert(QStringLiteral("messages"), shown);
    return object;
}

ExitStatus CommandResult::deliver(bool asJson, MessageLog &log)
{
    // The note is added before printing so that it reaches standard output in either form, as a
    // message in JSON or as a summary line.
    if (!consolestreams::written(stderr)) {
        status = withFailedOutput(status);
        messages << QString::fromLatin1(kErrorLost);
        summary << QString::fromLatin1(kErrorLost);
        log.print("%s\r\n", kErrorLost);
    }
    print(asJson);
    return outputsChecked(status, &log);
}

ExitStatus CommandResult::deliverUnlogged(bool asJson)
{
    print(asJson);
    return outputsChecked(status);
}

void CommandResult::print(bool asJson) const
{
    if (asJson) {
        std::fputs(QJsonDocument(json()).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    } else {
        for (const QString &line : summary)
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    }
}

ExitStatus outputsChecked(ExitStatus status, MessageLog *log)
{
    const bool outputWritten = consolestreams::written(stdout);
    if (!outputWritten) {
        std::fprintf(stderr, "%s\n", kOutputLost);
        if (log)
            log->print("%s\r\n", kOutputLost);
    }
    // Standard error is checked again after the kOutputLost line was written to it.
    return outputWritten && consolestreams::written(stderr) ? status : withFailedOutput(status);
}
