#include "programming/ChipCommands.h"

#include "programming/VerifyDiagnosis.h"

#include <QJsonObject>

bool ChipCommands::openLinkForRun()
{
    if (!run_.stopped() && run_.exchange.open())
        return true;
    run_.message(QStringLiteral("Morwell USB Driver can't be Open!"));
    run_.log.print("Morwell USB Driver can't be Open!\r\n");
    run_.socketGood.fill(false);
    return false;
}

void ChipCommands::reportFailure(ExchangeResult code)
{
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
    run_.log.print("\t +  Stopped: the download window was closed during the run!\r\n");
}

void ChipCommands::failRemainingSockets()
{
    const QString text = (run_.step.isEmpty() ? QStringLiteral("Download") : run_.step) + QStringLiteral("  → ERROR!");
    for (int i = 0; i < run_.socketCount; ++i) {
        bool &good = run_.socketGood[size_t(i)];
        if (!good)
            continue;
        good = false;
        run_.record.sockets[i].failedStep = run_.step.isEmpty() ? QStringLiteral("Download") : run_.step;
        run_.record.sockets[i].range = run_.workingRange;
        run_.display.setSocketColour(i, colours::kFailed);
        run_.display.setSocketText(i, text);
    }
}

void ChipCommands::endRun(ExchangeResult code)
{
    // A run that ends before its closing check, once it has touched the chips, leaves none of
    // them known good: each still shown good is marked failed, as the counters count it.
    const bool leftInDoubt = !run_.closingCheckDone && run_.chipsTouched;
    if (run_.stopped()) {
        // The window is gone: the log and the counters are all that is left to tell.
        reportStopped();
        exitDownload(run_.exchange);
        if (run_.options.checkProgram && leftInDoubt)
            run_.tally.add(run_.socketCount, {});
    } else {
        if (leftInDoubt)
            failRemainingSockets();
        reportFailure(code);
        exitDownload(run_.exchange);
        if (run_.masterVerifyMiss)
            diagnoseMasterVerify(run_, *this);
        // Refused before any chip was touched: nothing was programmed, nothing is counted.
        if (run_.options.checkProgram && (run_.closingCheckDone || run_.chipsTouched)) {
            std::array<bool, kSocketSlots> good{};
            if (run_.closingCheckDone)
                good = run_.socketGood;
            run_.display.showCounters(run_.tally.add(run_.socketCount, good));
            run_.display.showSocketYields(run_.tally.yields());
        }
    }
    run_.file.reset();
    keepRecord(code, leftInDoubt);
    if (!run_.stopped())
        run_.display.restoreButtons();
}

void ChipCommands::keepRecord(ExchangeResult code, bool leftInDoubt)
{
    RunRecord &record = run_.record;
    const RunOptions &o = run_.options;
    record.options = QJsonObject{{"eraseAll", bool(o.checkEraseAll)}, {"erase", bool(o.checkErase)},
                                 {"blankCheck", bool(o.checkBlank)},  {"program", bool(o.checkProgram)},
                                 {"verify", bool(o.checkVerify)},     {"checksum", run_.display.checksumWanted()}};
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
        // As the counters count: a chip is good only once the closing check passed.
        if (!socket.failedStep.isEmpty() || (leftInDoubt && run_.stopped()))
            socket.result = RunRecord::Result::Failed;
        else if (run_.closingCheckDone && run_.socketGood[size_t(i)])
            socket.result = RunRecord::Result::Good;
        else
            socket.result = RunRecord::Result::NotRun;
        if (socket.result == RunRecord::Result::Failed && socket.failedStep.isEmpty())
            socket.failedStep = run_.step;
    }
    run_.keepRecord();
}
