/*
 * Opens and confirms the link for a run, and ends the run. endRun marks the sockets that never
 * passed the closing check, reports the code, closes the download, counts chips for a Program run
 * and keeps the record. keepRecord comes last so the record sees the sockets' final flags. Once
 * the run is stopped, nothing is counted and the buttons are not restored.
 */
#include "programming/ChipCommands.h"

#include "programming/VerifyDiagnosis.h"

#include <QJsonObject>

bool ChipCommands::openLinkForRun()
{
    run_.step = QStringLiteral("Open Device");
    // A stop requested before opening is reported with the same message as a failed open.
    if (run_.stopped() || !run_.exchange.open()) {
        run_.message(QStringLiteral("Morwell USB Driver can't be Open!"));
        run_.log.print("Morwell USB Driver can't be Open!\r\n");
        return false;
    }
    // With no confirmed box, nothing reaches the chips. `refused` makes the record end Refused and
    // keeps the sockets from being counted.
    if (!run_.box) {
        run_.message(QStringLiteral("The box's firmware is not known!\r\n\r\nCheck the box with RUN first."));
        run_.refused = true;
        return false;
    }
    run_.step = QStringLiteral("Get Device Name & Version");
    switch (confirmBox(run_.exchange, run_.prompter, run_.caption, *run_.box)) {
    case BoxCheck::Same: return true;
    case BoxCheck::Other:
        run_.refused = true;
        run_.otherFirmware = true;
        return false;
    // An unreachable box leaves `refused` unset, so a Program run still counts its sockets. Since
    // its closing check was never done, all of them count as failed.
    case BoxCheck::Unreachable: break;
    }
    return false;
}

void ChipCommands::reportFailure(ExchangeResult code)
{
    // Only write and read failures get a message box. Every code goes to logExitCode, which is
    // handed a way to end the communication.
    if (code == ExchangeResult::WriteFailed)
        run_.message(QStringLiteral("WriteUSB Error!"));
    else if (code == ExchangeResult::ReadFailed)
        run_.message(QStringLiteral("ReadUSB Error!"));
    logExitCode(run_.log, code, [this] {
        SocketStatus ignored;
        commEnd(ignored);
    });
}

void ChipCommands::reportStopped()
{
    run_.log.print("\t +  Stopped: %s!\r\n", run_.stoppedBy().toUtf8().constData());
}

void ChipCommands::failRemainingSockets()
{
    // A socket failing before any step was named is put down to "Download".
    const QString step = run_.step.isEmpty() ? QStringLiteral("Download") : run_.step;
    for (int i = 0; i < run_.socketCount; ++i) {
        bool &good = run_.socketGood[size_t(i)];
        // A socket that already failed keeps its own step and range in the record and on screen.
        if (!good)
            continue;
        good = false;
        run_.record.sockets[i].failedStep = step;
        run_.record.sockets[i].range = run_.workingRange;
        run_.display.setSocketColour(i, colours::kFailed);
        run_.display.setSocketText(i, step + QStringLiteral("  → ERROR!"));
    }
}

void ChipCommands::endRun(ExchangeResult code)
{
    if (run_.stopped()) {
        // The window is gone or the command interrupted: the log and the record tell the rest.
        // A stopped run counts no chip, as a run cut off by its closing window never reaches
        // the counting.
        reportStopped();
        exitDownload(run_.exchange);
    } else {
        // A Program run that reached the box counts every socket, a chip good only once the
        // closing check passed; one refused before the box was opened, or for other firmware,
        // programmed nothing and counts nothing.
        const bool counted = run_.options.checkProgram && !run_.refused;
        // Example: a Verify-only run that fails mid-verify has chipsTouched set and no closing
        // check, so every still-good socket is failed. A refused run that sent nothing leaves its
        // sockets as they were.
        if (!run_.closingCheckDone && (run_.chipsTouched || counted))
            failRemainingSockets();
        reportFailure(code);
        exitDownload(run_.exchange);
        // Comes after exitDownload, as the MASTER's miss is read back only once the run's
        // exchanges are over.
        if (run_.masterVerifyMiss)
            diagnoseMasterVerify(run_, *this);
        if (counted) {
            run_.display.showCounters(run_.tally.add(run_.socketCount, run_.socketGood));
            run_.display.showSocketYields(run_.tally.yields());
        }
    }
    keepRecord(code);
    if (!run_.stopped())
        run_.display.restoreButtons();
}

void ChipCommands::keepRecord(ExchangeResult code)
{
    RunRecord &record = run_.record;
    const RunOptions &o = run_.options;
    record.options = QJsonObject{{"eraseAll", bool(o.checkEraseAll)}, {"erase", bool(o.checkErase)},
                                 {"blankCheck", bool(o.checkBlank)},  {"program", bool(o.checkProgram)},
                                 {"verify", bool(o.checkVerify)},     {"checksum", run_.display.checksumWanted()}};
    // A stop outranks every code, and a Finished code outranks `refused`.
    if (run_.stopped())
        record.ending = RunRecord::Ending::Stopped;
    else if (code == ExchangeResult::Finished)
        record.ending = RunRecord::Ending::Finished;
    else if (run_.refused)
        record.ending = RunRecord::Ending::Refused;
    else
        record.ending = RunRecord::Ending::Failed;
    for (int i = 0; i < run_.socketCount; ++i) {
        RunRecord::Socket &socket = record.sockets[i];
        socket.inUse = true;
        // Checked in order: a named failed step, then good after the closing check, then
        // unfinished for a stopped run that touched chips. Example: a refused run records every
        // socket as NotRun.
        if (!socket.failedStep.isEmpty())
            socket.result = RunRecord::Result::Failed;
        else if (run_.closingCheckDone && run_.socketGood[size_t(i)])
            socket.result = RunRecord::Result::Good;
        else if (run_.stopped() && run_.chipsTouched)
            socket.result = RunRecord::Result::Unfinished;
        else
            socket.result = RunRecord::Result::NotRun;
    }
    run_.keepRecord();
}
