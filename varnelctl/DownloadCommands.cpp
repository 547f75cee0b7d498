#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/ConsoleSocketDisplay.h"
#include "varnelctl/DevicePreparation.h"
#include "varnelctl/FileTargets.h"

#include "programming/DownloadEngine.h"
#include "programming/DownloadList.h"
#include "programming/EraseAll.h"
#include "programming/StepConflicts.h"

#include "link/BoxIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <variant>

namespace {
const char *const kSocketNames[kSocketSlots] = {"MASTER", "PACK-1", "PACK-2", "PACK-3", "PACK-4", "PACK-5", "PACK-6"};

QString verdictText(RunRecord::Result result)
{
    switch (result) {
    case RunRecord::Result::Good: return QStringLiteral("good");
    case RunRecord::Result::Failed: return QStringLiteral("FAILED");
    case RunRecord::Result::Unfinished: return QStringLiteral("unfinished");
    case RunRecord::Result::NotRun: break;
    }
    return QStringLiteral("not run");
}

// The files in run order (ascending start sector), as the download list hands them to the run.
DownloadJob jobOf(const std::vector<FileTarget> &targets, const std::vector<FilePlace> &places)
{
    std::vector<DownloadEntry> rows;
    for (size_t i = 0; i < targets.size(); ++i)
        rows.push_back({true, int(places[i].start), QString(), QString(), targets[i].path});
    DownloadJob job;
    for (const DownloadEntry &row : downloadlist::reorder(rows))
        job.append(row.path, row.startSector);
    return job;
}

// Which steps `program` takes: always Program; the files' sectors erased and every file verified
// unless told otherwise, so a chip called good holds the files. The refusal of a combination that
// contradicts itself or would skip what it asks for.
std::variant<RunOptions, QString> programOptions(const CommandLine &line)
{
    const auto isSet = [&line](const char *name) { return line.parser.isSet(QString::fromLatin1(name)); };
    const QString erase = line.parser.value(QStringLiteral("erase"));
    if (isSet("erase") && erase != QLatin1String("sectors") && erase != QLatin1String("all"))
        return QStringLiteral("--erase takes 'sectors' or 'all'.");
    if (isSet("no-erase") && isSet("erase"))
        return QStringLiteral("--no-erase and --erase contradict each other.");
    if (isSet("no-verify") && isSet("verify"))
        return QStringLiteral("--no-verify and --verify contradict each other.");
    RunOptions options = RunOptions::only(&RunOptions::checkProgram);
    options.checkErase = !isSet("no-erase") && erase != QLatin1String("all") ? 1 : 0;
    options.checkEraseAll = erase == QLatin1String("all") ? 1 : 0;
    options.checkBlank = isSet("blank-check") ? 1 : 0;
    options.checkVerify = isSet("no-verify") ? 0 : 1;
    if (const auto conflict = stepConflict(options, isSet("checksum")))
        return *conflict == StepConflict::CheckSumWithoutVerify
                   ? QStringLiteral("--checksum compares after verifying; drop --no-verify.")
                   : QStringLiteral("--blank-check checks each sector as it is erased; it needs the files' sectors "
                                    "erased (drop --no-erase or --erase all).");
    return options;
}

// Runs `work` over the box's device and tells every socket's end. The JSON result is the run's
// record, as kept, with the command's own keys beside it.
CommandResult targetRun(CommandSession &session, const CommandLine &line, const QString &operation,
                        const RunOptions &options, const std::vector<FileTarget> &targets,
                        void (*work)(RunContext &, DownloadJob &, const CurrentDevice &))
{
    PreparedBox prepared;
    if (const auto ended = prepareDevice(session, line, DeviceFamily::Target, prepared))
        return endedAs(session, line, *ended);
    const CurrentDevice &device = prepared.device;
    if (const auto refusal = deviceRefusal(device)) {
        session.exchange.close();
        session.prompter.message(*refusal, session.caption);
        return endedAs(session, line, ExitStatus::OtherFirmware);
    }
    const FlashGeometry geometry = FlashGeometry::of(device);
    const std::vector<FilePlace> places = placesOf(targets, FileStart::Optional, geometry.sectorBytes);
    if (const auto refused = FileLayout::of(geometry).check(places)) {
        session.exchange.close();
        return endedAs(
            session, line,
            line.usageError(refused->fault.lineText(targets[refused->index].path, QStringLiteral("sector"))));
    }

    ResultTally tally;
    // Only the commands that verify take --checksum; asking a parser without it makes Qt warn.
    ConsoleSocketDisplay display(session.progress,
                                 options.checkVerify && line.parser.isSet(QStringLiteral("checksum")));
    RunContext run(session.driver, session.log, session.prompter, session.caption, display, tally, session.records);
    run.socketCount = downloadlist::socketCountFor(device.name);
    run.options = options;
    run.operation = operation;
    run.box = session.box;
    run.stoppedBy = [&session] { return session.stopCause(); };
    DownloadJob job = jobOf(targets, places);
    const bool finished = session.runWorker([&](std::stop_token stop) {
        run.stop = stop;
        work(run, job, device);
    });

    const bool good = run.closingCheckDone && run.goodSockets() == run.socketCount;
    CommandResult result = endedAs(session, line,
                                   !finished                       ? ExitStatus::Interrupted
                                   : run.otherFirmware             ? ExitStatus::OtherFirmware
                                   : run.refused                   ? ExitStatus::Usage
                                   : session.prompter.linkFailed() ? ExitStatus::Unreachable
                                   : good                          ? ExitStatus::Good
                                                                   : ExitStatus::Failed);
    addBoxResult(result, session, prepared);
    QJsonArray statuses;
    for (int i = 0; i < run.socketCount; ++i) {
        const RunRecord::Result verdict = run.record.sockets[i].result;
        // A stopped run's display stays as the stop found it: its last line may read OK.
        const QString text =
            verdict == RunRecord::Result::Unfinished ? run.step + QStringLiteral("  → stopped") : display.socketText(i);
        statuses.append(text);
        result.summary << QStringLiteral("%1 %2 %3")
                              .arg(QString::fromLatin1(kSocketNames[i]), -7)
                              .arg(verdictText(verdict), -10)
                              .arg(text);
    }
    result.fields.insert(QStringLiteral("statuses"), statuses);
    // This run's chips only: Varnel's counters belong to its download window.
    if (options.checkProgram) {
        const TallyCounts counts = tally.counts();
        result.fields.insert(QStringLiteral("counts"), QJsonObject{{QStringLiteral("total"), qint64(counts.total)},
                                                                   {QStringLiteral("success"), qint64(counts.success)},
                                                                   {QStringLiteral("fail"), qint64(counts.fail)}});
    }
    const QJsonObject record = QJsonDocument::fromJson(run.record.toLine()).object();
    for (auto it = record.begin(); it != record.end(); ++it)
        result.fields.insert(it.key(), it.value());
    return result;
}

CommandResult filesRun(CommandSession &session, const CommandLine &line, const QString &operation,
                       const RunOptions &options)
{
    std::vector<FileTarget> targets;
    if (const auto refusal = readFileTargets(line.positional(), FileStart::Optional, targets))
        return endedAs(session, line, line.usageError(*refusal));
    return targetRun(session, line, operation, options, targets, downloadWorker);
}

CommandResult noFilesRun(CommandSession &session, const CommandLine &line, const QString &operation,
                         const RunOptions &options, void (*work)(RunContext &, DownloadJob &, const CurrentDevice &))
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("takes no FILE.")));
    return targetRun(session, line, operation, options, {}, work);
}

void eraseEverything(RunContext &run, DownloadJob &, const CurrentDevice &device)
{
    eraseAllWorker(run, device);
}
} // namespace

void addChecksumOption(QCommandLineParser &parser)
{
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

CommandResult programCommand(CommandSession &session, const CommandLine &line)
{
    const auto options = programOptions(line);
    if (const auto *refusal = std::get_if<QString>(&options))
        return endedAs(session, line, line.usageError(*refusal));
    return filesRun(session, line, QStringLiteral("Program"), std::get<RunOptions>(options));
}

CommandResult verifyCommand(CommandSession &session, const CommandLine &line)
{
    return filesRun(session, line, QStringLiteral("Verify"), RunOptions::only(&RunOptions::checkVerify));
}

CommandResult blankCheckCommand(CommandSession &session, const CommandLine &line)
{
    return noFilesRun(session, line, QStringLiteral("Blank Check"), RunOptions::only(&RunOptions::checkBlank),
                      downloadWorker);
}

CommandResult eraseAllCommand(CommandSession &session, const CommandLine &line)
{
    // Erasing programs nothing, so the run counts no chip.
    return noFilesRun(session, line, QStringLiteral("Erase All"), RunOptions::only(&RunOptions::checkEraseAll),
                      eraseEverything);
}
