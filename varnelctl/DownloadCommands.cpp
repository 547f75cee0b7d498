/*
 * Implements the flash commands that run the download engine on a target chip: program, verify,
 * blank-check and erase-all. Each checks its own arguments, then goes through targetRun. targetRun
 * prepares a box of the target family and passes the steps, file targets and worker function to
 * runOnDevice. Argument refusals end the command as usage errors before any box is opened.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/TargetRun.h"

#include "programming/DownloadEngine.h"
#include "programming/EraseAll.h"
#include "programming/StepConflicts.h"

#include <variant>

namespace {
// This is the shared tail of every command here. A refusal from prepareDevice ends the command
// through endedAs with the status it returned.
CommandResult targetRun(CommandSession &session, const CommandLine &line, const QString &operation,
                        const RunOptions &options, const std::vector<FileTarget> &targets,
                        void (*work)(RunContext &, DownloadJob &, const CurrentDevice &))
{
    PreparedBox prepared;
    if (const auto ended = prepareDevice(session, line, DeviceFamily::Target, prepared))
        return endedAs(session, line, *ended);
    // Only the commands that verify take --checksum; asking a parser without it makes Qt warn.
    const bool checkSum = options.checkVerify && line.parser.isSet(QStringLiteral("checksum"));
    return runOnDevice(session, line, prepared, {operation, options, checkSum, targets, nullptr, work});
}

// For commands that take files, each positional argument is read as FILE[@SECTOR]. An unreadable
// one ends the command as a usage error before the session starts.
CommandResult filesRun(CommandSession &session, const CommandLine &line, const QString &operation,
                       const RunOptions &options)
{
    std::vector<FileTarget> targets;
    if (const auto refusal = readFileTargets(line.positional(), FileStart::Optional, targets))
        return endedAs(session, line, line.usageError(*refusal));
    return targetRun(session, line, operation, options, targets, downloadWorker);
}

// For commands that work on the whole flash, any FILE argument is a usage error, and the engine
// gets an empty target list.
CommandResult noFilesRun(CommandSession &session, const CommandLine &line, const QString &operation,
                         const RunOptions &options, void (*work)(RunContext &, DownloadJob &, const CurrentDevice &))
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("takes no FILE.")));
    return targetRun(session, line, operation, options, {}, work);
}

// Adapts eraseAllWorker to the worker signature runOnDevice expects; the job goes unused.
void eraseEverything(RunContext &run, DownloadJob &, const CurrentDevice &device)
{
    eraseAllWorker(run, device);
}
} // namespace

std::variant<RunOptions, QString> programOptions(const CommandLine &line)
{
    const auto isSet = [&line](const char *name) { return line.parser.isSet(QString::fromLatin1(name)); };
    const QString erase = line.parser.value(QStringLiteral("erase"));
    // --erase accepts only 'sectors' or 'all'; any other value is refused before the contradiction
    // checks.
    if (isSet("erase") && erase != QLatin1String("sectors") && erase != QLatin1String("all"))
        return QStringLiteral("--erase takes 'sectors' or 'all'.");
    if (isSet("no-erase") && isSet("erase"))
        return QStringLiteral("--no-erase and --erase contradict each other.");
    if (isSet("no-verify") && isSet("verify"))
        return QStringLiteral("--no-verify and --verify contradict each other.");
    // Program is always on, and each remaining step is set from the flags below.
    RunOptions options = RunOptions::only(&RunOptions::checkProgram);
    // With no flags, the files' sectors are erased and every file is verified. --erase all turns
    // sector erase off and whole-flash erase on, and --no-erase turns both off.
    options.checkErase = !isSet("no-erase") && erase != QLatin1String("all") ? 1 : 0;
    options.checkEraseAll = erase == QLatin1String("all") ? 1 : 0;
    options.checkBlank = isSet("blank-check") ? 1 : 0;
    options.checkVerify = isSet("no-verify") ? 0 : 1;
    // stepConflict reports what is left to refuse. CheckSumWithoutVerify gets the --checksum
    // message, and any other conflict gets the --blank-check one.
    if (const auto conflict = stepConflict(options, isSet("checksum")))
        return *conflict == StepConflict::CheckSumWithoutVerify
                   ? QStringLiteral("--checksum compares after verifying; drop --no-verify.")
                   : QStringLiteral("--blank-check checks each sector as it is erased; it needs the files' sectors "
                                    "erased (drop --no-erase or --erase all).");
    return options;
}

void addChecksumOption(QCommandLineParser &parser)
{
    // Shared by verify and program: the --checksum flag and the FILE[@SECTOR] positional help.
    parser.addOption({QStringLiteral("checksum"), QStringLiteral("Compare each socket's checksum with the file's.")});
    parser.addPositionalArgument(QStringLiteral("FILE[@SECTOR]"),
                                 QStringLiteral("A binary file and its start sector (0 when not given), or a HEX or "
                                                "S-record file, placed by its own addresses."));
}

void addProgramOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("erase"),
                      QStringLiteral("Erase the files' sectors first (the default), or all the flash."),
                      QStringLiteral("sectors|all")});
    parser.addOption({QStringLiteral("no-erase"), QStringLiteral("Program over the flash as it is, erasing nothing.")});
    parser.addOption(
        {QStringLiteral("blank-check"), QStringLiteral("Blank-check each of the files' sectors as it is erased.")});
    parser.addOption(
        {QStringLiteral("verify"), QStringLiteral("Verify each file after programming it (the default).")});
    parser.addOption({QStringLiteral("no-verify"), QStringLiteral("Don't verify the files after programming them.")});
    addChecksumOption(parser);
}

// A refusal from programOptions ends the command as a usage error before any box is touched.
CommandResult programCommand(CommandSession &session, const CommandLine &line)
{
    const auto options = programOptions(line);
    if (const auto *refusal = std::get_if<QString>(&options))
        return endedAs(session, line, line.usageError(*refusal));
    return filesRun(session, line, QStringLiteral("Program"), std::get<RunOptions>(options));
}

CommandResult verifyCommand(CommandSession &session, const CommandLine &line)
{
    // Verify runs only the verify step over the given files.
    return filesRun(session, line, QStringLiteral("Verify"), RunOptions::only(&RunOptions::checkVerify));
}

CommandResult blankCheckCommand(CommandSession &session, const CommandLine &line)
{
    // Blank Check runs only the blank step over the whole flash, with the ordinary download
    // worker.
    return noFilesRun(session, line, QStringLiteral("Blank Check"), RunOptions::only(&RunOptions::checkBlank),
                      downloadWorker);
}

CommandResult eraseAllCommand(CommandSession &session, const CommandLine &line)
{
    // Erasing programs nothing, so the run counts no chip.
    return noFilesRun(session, line, QStringLiteral("Erase All"), RunOptions::only(&RunOptions::checkEraseAll),
                      eraseEverything);
}
