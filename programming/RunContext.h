#pragma once

#include "link/Exchange.h"
#include "platform/Prompter.h"
#include "programming/RunRecords.h"
#include "programming/SocketDisplay.h"

#include <QIODevice>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <stop_token>

// Ends a run after a failure that was already reported ("\t +  Error!").
constexpr ExchangeResult kAlreadyReported = ExchangeResult(0);

// The state of the one active target run.
struct RunContext {
    RunContext(const LinkDriver &driver, MessageLog &log, Prompter &prompter, QString caption, SocketDisplay &display,
               ResultTally &tally);

    Exchange exchange;
    MessageLog &log;
    Prompter &prompter;
    QString caption; // of every plain message box
    SocketDisplay &display;
    ResultTally &tally;

    int socketCount = kSocketSlots;
    std::array<bool, kSocketSlots> socketGood{};
    RunOptions options;
    // The file the engine has open, or a record file's image; closed by the run's ending.
    std::unique_ptr<QIODevice> file;
    // Set once the run has judged its closing check: only then can a chip count as good.
    bool closingCheckDone = false;
    // Set when the first erase, program, verify or blank check goes out: a run that ends before
    // its closing check after that leaves every chip in doubt; one that ends before it touched
    // no chip and counts none.
    bool chipsTouched = false;
    // The step under way, named in the socket lines when the run ends early.
    QString step;
    // Requested when the window closes during the run: no exchange, display or count after it.
    std::stop_token stop;
    // Wall clock in whole seconds.
    std::function<qint64()> clock;

    void beginRun();
    bool stopped() const { return stop.stop_requested(); }
    int goodSockets() const;
    void message(const QString &text) { prompter.message(text, caption); }
};
