#pragma once

#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"

#include <QStringList>

// Each command parses its arguments and, unless they end it, runs with the session it asks for.
struct CommandSpec {
    const char *name;
    const char *description;
    bool deviceCommand;
    // Adds the command's own options to the parser.
    void (*addOptions)(QCommandLineParser &parser);
};

class Session;

// The command's work once its arguments parsed; the result says how it ended.
using CommandRun = CommandResult (*)(Session &session, const CommandLine &line);

struct Command {
    CommandSpec spec;
    CommandRun run;
};

// Every command, "nand info" and its siblings as their own.
const QList<Command> &commands();

CommandResult identifyCommand(Session &session, const CommandLine &line);
void addLoadOptions(QCommandLineParser &parser);
CommandResult loadCommand(Session &session, const CommandLine &line);
void addProgramOptions(QCommandLineParser &parser);
void addChecksumOption(QCommandLineParser &parser);
CommandResult programCommand(Session &session, const CommandLine &line);
CommandResult verifyCommand(Session &session, const CommandLine &line);
CommandResult blankCheckCommand(Session &session, const CommandLine &line);
CommandResult eraseAllCommand(Session &session, const CommandLine &line);
void addReadMasterOptions(QCommandLineParser &parser);
CommandResult readMasterCommand(Session &session, const CommandLine &line);
void addNandOptions(QCommandLineParser &parser);
CommandResult nandCommand(Session &session, const CommandLine &line);
