#pragma once

#include "catalogue/CurrentDevice.h"
#include "link/BoxIdentity.h"
#include "link/Exchange.h"
#include "platform/Prompter.h"
#include "programming/ResultTally.h"
#include "programming/RunOptions.h"
#include "programming/Sockets.h"
#include "programming/SocketDisplay.h"
#include "records/RecordKeeper.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stop_token>

// Ends a run after a failure that was already reported ("\t +  Error!").
constexpr ExchangeResult kAlreadyReported = ExchangeResult(0);

// The chunk the MASTER failed to verify first, with the file's bytes for it.
struct VerifyMiss {
    uint32_t address = 0;
    QByteArray expected;
};

// The state of the one active target run.
struct RunContext {
    RunContext(const LinkDriver &driver, MessageLog &log, Prompter &prompter, QString caption, SocketDisplay &display,
               ResultTally &tally, RecordKeeper &records);

    Exchange exchange;
    MessageLog &log;
    Prompter &prompter;
    QString caption; // of every plain message box
    SocketDisplay &display;
    ResultTally &tally;
    // Where every run's record goes.
    RecordKeeper &records;

    int socketCount = kSocketSlots;
    std::array<bool, kSocketSlots> socketGood{};
    RunOptions options;
    // Set once the run has judged its closing check: only then can a chip count as good.
    bool closingCheckDone = false;
    // Set when the first erase, program, verify or blank check goes out: a run that ends before
    // its closing check after that leaves every chip in doubt.
    bool chipsTouched = false;
    // Set when the run refused its files, or the box's firmware, before it sent anything to the
    // chips: it counts none.
    bool refused = false;
    // Set with `refused` when the box runs other firmware than the run was started for.
    bool otherFirmware = false;
    // The step under way, named in the socket lines when the run ends early.
    QString step;
    // Requested when the window closes during the run: no exchange, display or count after it.
    std::stop_token stop;
    // What stopped the run once `stop` is requested, for the log.
    std::function<QString()> stoppedBy = [] { return QStringLiteral("the download window was closed during the run"); };
    // Wall clock in whole seconds.
    std::function<qint64()> clock;
    // What the window asked for ("Program", "Auto" ...), named in the run's record.
    QString operation;
    // What the box ran when it was last checked: the run confirms it before anything else and
    // names it in its record. None refuses the run.
    std::optional<ConfirmedBox> box;
    // The production job the run carries out, named in its record; none for a free run.
    std::optional<RunRecord::Job> job;
    // Asked once the run holds its files' bytes, before anything goes to the chips: a job checks
    // its files again then, so one changed before it was read is refused and one changed after
    // reaches no chip. The refusal's text, or nothing.
    std::function<std::optional<QString>()> recheckFiles;
    // The run's account, kept when it ends: begun by beginRun, filled in as the run learns.
    RunRecord record;
    // The flash addresses the step under way works on; a socket failing in it is recorded with it.
    std::optional<RunRecord::Range> workingRange;
    // Read back once the run's exchanges are over, to tell how the chip differs from the file.
    std::optional<VerifyMiss> masterVerifyMiss;
    // Resets the run's state and starts its record.
    void beginRun();
    // Ends the record and keeps it; the first record that can't be kept is told in the log and
    // a message.
    void keepRecord();
    bool stopped() const { return stop.stop_requested(); }
    int goodSockets() const;
    void message(const QString &text) { prompter.message(text, caption); }
};
