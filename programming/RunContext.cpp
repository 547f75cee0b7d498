/*
 * Builds the shared state of a run and resets it at the start of each run. beginRun must come
 * first: it sizes record.sockets and stamps the start, and keepRecord later stamps the end, signs
 * the record and hands it on.
 */
#include "programming/RunContext.h"

#include "session/OperationRecord.h"

#include <QDateTime>

RunContext::RunContext(const LinkDriver &driver, MessageLog &log, Prompter &prompter, QString caption,
                       SocketDisplay &display, ResultTally &tally, RecordKeeper &records)
    : exchange(driver, log), log(log), prompter(prompter), caption(std::move(caption)), display(display), tally(tally),
      records(records), clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

void RunContext::beginRun()
{
    // Every socket starts good, and failures only clear these flags, so goodSockets counts down
    // from socketCount.
    socketGood.fill(true);
    closingCheckDone = false;
    chipsTouched = false;
    refused = false;
    otherFirmware = false;
    step.clear();
    workingRange.reset();
    masterVerifyMiss.reset();
    // The record is replaced whole, then given what is known before any exchange: operation, box
    // and job.
    record = RunRecord{};
    record.start = QDateTime::currentDateTime();
    record.operation = operation;
    if (box)
        record.box = recordedDevice(*box);
    record.job = job;
    // The ending code indexes record.sockets by socket from 0 to socketCount - 1, so it must have
    // that many entries.
    record.sockets.resize(socketCount);
}

void RunContext::keepRecord()
{
    record.end = QDateTime::currentDateTime();
    // Signed here too, so that the record the run shows is the one kept.
    records.sign(record);
    keepOperationRecord(records, record, log, stopped(), [this](const QString &error) { message(error); });
}

int RunContext::goodSockets() const
{
    int good = 0;
    for (int i = 0; i < socketCount; ++i)
        good += socketGood[size_t(i)] ? 1 : 0;
    return good;
}
