#pragma once

#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"

#include "programming/RunOptions.h"

#include <QStringList>

#include <variant>

// Each command parses its arguments and, unless they end it, runs with the session it asks for.
struct CommandSpec {
    const char *name;
    const char *description;
    bool deviceCommand;
    // Adds the command's own options to the parser.
    void (*addOptions)(QCommandLineParser &parser);
    // Takes --box: every command but the list of boxes.
    bool usesBox = true;
};

class CommandSession;

// The command's work once its arguments parsed; the result says how it ended.
using CommandRun = CommandResult (*)(CommandSession &session, const CommandLine &line);

struct Command {
    CommandSpec spec;
    CommandRun run;
};

// Every command, "nand info" and its siblings as their own.
const QList<Command> &commands();

CommandResult listCommand(CommandSession &session, const CommandLine &line);
CommandResult identifyCommand(CommandSession &session, const CommandLine &line);
void addLoadOptions(QCommandLineParser &parser);
CommandResult loadCommand(CommandSession &session, const CommandLine &line);
void addProgramOptions(QCommandLineParser &parser);
// Which steps program's options take: always Program; the files' sectors erased and every file
// verified unless told otherwise, so a chip called good holds the files. The refusal of a
// combination that contradicts itself or would skip what it asks for.
std::variant<RunOptions, QString> programOptions(const CommandLine &line);
void addChecksumOption(QCommandLineParser &parser);
CommandResult programCommand(CommandSession &session, const CommandLine &line);
CommandResult verifyCommand(CommandSession &session, const CommandLine &line);
CommandResult blankCheckCommand(CommandSession &session, const CommandLine &line);
CommandResult eraseAllCommand(CommandSession &session, const CommandLine &line);
void addJobCreateOptions(QCommandLineParser &parser);
CommandResult jobCreateCommand(CommandSession &session, const CommandLine &line);
void addRunOptions(QCommandLineParser &parser);
CommandResult runCommand(CommandSession &session, const CommandLine &line);
void addReadMasterOptions(QCommandLineParser &parser);
CommandResult readMasterCommand(CommandSession &session, const CommandLine &line);
void addNandOptions(QCommandLineParser &parser);
CommandResult nandCommand(CommandSession &session, const CommandLine &line);
CommandResult recordsSyncCommand(CommandSession &session, const CommandLine &line);
