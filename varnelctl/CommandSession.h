#pragma once

#include "platform/ProgramPaths.h"
#include "platform/TerminationSignals.h"
#include "session/Session.h"
#include "shell/BoxIdentification.h"
#include "varnelctl/ConsolePrompter.h"
#include "varnelctl/ExitStatus.h"
#include "varnelctl/ProgressPrinter.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stop_token>

// What one varnelctl run works with: a session like the main window's, with the same driver
// library, log, catalogue and records folder as Varnel's, and the console in place of windows.
class CommandSession : public Session {
public:
    // `programPath` is varnelctl's own file; Varnel's program file sits beside it.
    CommandSession(const QString &programPath, QString driverOverride, ProgressPrinter::Style progress);

    // Takes the box from other programs for the rest of the run, binds the driver, opens the log
    // and reads the catalogue from Varnel's program file. False, told on standard error, when
    // another program holds the box or the driver can't be bound.
    bool start();
    // Get Device Name & Version, leaving the box open as RUN does. The status that ends the command
    // when the box can't be reached (told) or a signal stopped the question.
    std::optional<ExitStatus> identify(BoxIdentity &box);
    // Runs `work` on a worker thread and waits for it; its progress line ends with it. SIGINT or
    // SIGTERM stops it as closing the window does: told to stop, the link closed, joined. False
    // when it was stopped so.
    bool runWorker(const std::function<void(std::stop_token)> &work);
    // What stopped the work, for the log: the signal received.
    QString stopCause() const;

    QString varnelProgramPath() const;

    ProgramPaths paths;
    ProgressPrinter progress;
    ConsolePrompter prompter{progress};

private:
    CommandSession(ProgramPaths paths, QString driverOverride, ProgressPrinter::Style progress);

    QString driverOverride_;
    TerminationSignals signals_;
    std::stop_source stop_;
    bool interrupted_ = false;
    std::atomic<int> signal_{0};
};
