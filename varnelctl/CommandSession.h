#pragma once

#include "platform/ProgramPaths.h"
#include "platform/TerminationSignals.h"
#include "session/Session.h"
#include "shell/BoxIdentification.h"
#include "varnelctl/CommandLine.h"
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

    // Binds the driver, chooses the box the command line asks for, takes it from other programs
    // for the rest of the run, opens the log and reads the catalogue from Varnel's program file.
    // The status that ends the command, told on standard error: no box chosen among several or a
    // box asked for that the driver can't choose (2), the driver can't be bound or the box asked
    // for isn't there (3), another program holds the box (5).
    std::optional<ExitStatus> start(const CommandLine &line) { return start(line, line.box()); }
    // As start, for the box `box` names (empty: the one connected) rather than the command line.
    std::optional<ExitStatus> start(const CommandLine &line, const QString &box);
    // Reads the catalogue from Varnel's program file; told when it can't be.
    void loadCatalogue();
    // Binds the driver alone, for commands that don't use a box; false, told, when it can't be.
    bool bindDriver();
    // Get Device Name & Version, leaving the box open as RUN does. The status that ends the command
    // when the box can't be reached (told) or a signal stopped the question.
    std::optional<ExitStatus> identify(BoxIdentity &box);
    // What the box last reported, for every result's "box".
    std::optional<BoxIdentity> reported;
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
    // `varnelData`: Varnel's data folder, which holds the records both programs keep.
    CommandSession(ProgramPaths paths, const QString &varnelData, QString driverOverride,
                   ProgressPrinter::Style progress);

    QString driverOverride_;
    TerminationSignals signals_;
    std::stop_source stop_;
    bool interrupted_ = false;
    std::atomic<int> signal_{0};
};
