/*
 * Runs the nand subcommands. readPlan parses and checks the subcommand's own numbers and files
 * before the box is touched, and prepareDevice then readies a NAND-family device. NandSession runs
 * each NandOperation on a worker through session.runWorker and turns the view's final code into an
 * ExitStatus. runPlan runs Refresh first, except for erase-all, checks the plan against the
 * reported geometry in refusalFor, and then runs the operation itself. nandCommand gathers the
 * plan's fields and summary, the box result and, when known, the NAND information into one result.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/ConsoleNandView.h"
#include "varnelctl/DevicePreparation.h"
#include "varnelctl/FileTargets.h"

#include "nand/DownloadPreparation.h"
#include "nand/NandOperations.h"
#include "nand/NandRecord.h"
#include "platform/DurableFile.h"
#include "platform/OutputFile.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {
// The NAND window's state and view for one command: each operation runs on its worker. A command
// keeps one record, its last operation's.
class NandSession {
public:
    NandSession(CommandSession &session, const CurrentDevice &device)
        : session_(session), device_(device), view_(session.prompter, session.caption, session.progress)
    {
    }

    // The status the operation ends with: good only after its good end.
    ExitStatus run(NandOperation operation, const NandInputs &inputs = {})
    {
        // records_.next returns the job that the worker acts on, built from the shared state, the
        // view and the inputs.
        NandJob &job = records_.next(
            NandJob{session_.exchange, state, view_, inputs, {}, session_.box, session_.records}, operation, device_);
        // runWorker returning false means the run was stopped, which ends as Interrupted. The stop
        // token is moved into the job so runNandOperation can see it.
        const bool finished = session_.runWorker([&](std::stop_token stop) {
            job.stop = std::move(stop);
            runNandOperation(operation, job);
        });
        if (!finished)
            return ExitStatus::Interrupted;
        const ExchangeResult code = view_.code();
        // A failed link, or a write or read failure, counts as Unreachable before Finished is
        // checked. Any other code that is not Finished ends as Failed.
        if (session_.prompter.linkFailed() || code == ExchangeResult::WriteFailed || code == ExchangeResult::ReadFailed)
            return ExitStatus::Unreachable;
        return code == ExchangeResult::Finished ? ExitStatus::Good : ExitStatus::Failed;
    }

    // These values come from state; nandCommand adds them only when state.infoKnown is set.
    QJsonObject information() const
    {
        return {{QStringLiteral("deviceName"), state.deviceName},
                {QStringLiteral("blockSize"), state.blockSize},
                {QStringLiteral("totalBlocks"), state.totalBlocks},
                {QStringLiteral("badBlockCount"), state.badBlockCount},
                {QStringLiteral("fatStartBlock"), state.fatStartBlock}};
    }

    // Shared across operations: Refresh fills the geometry that refusalFor checks, and runPlan
    // fills fileSlots before Download.
    NandState state;
    const ConsoleNandView &view() const { return view_; }

private:
    CommandSession &session_;
    CurrentDevice device_;
    ConsoleNandView view_;
    NandRecordSequence records_;
};

// Decimal and non-negative only: "7" gives 7, while "-1", "7x" or a missing word give nullopt.
std::optional<int> blockNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// The refusal of the operation's own numbers before the box is touched; the status that ends the
// command after the NAND information was read, or nothing.
struct NandPlan {
    QString subcommand;
    NandInputs inputs;
    std::vector<FileTarget> files;
    QString output;
};

std::optional<QString> readPlan(const CommandLine &line, NandPlan &plan)
{
    const QStringList words = line.parser.positionalArguments();
    // A missing second word gives empty text, which matches no subcommand and ends in the
    // unknown-command refusal.
    plan.subcommand = words.value(1);
    const QStringList arguments = line.positional();
    plan.output = line.parser.value(QStringLiteral("output"));
    const QString &sub = plan.subcommand;
    if (sub == QLatin1String("info") || sub == QLatin1String("bad-blocks") || sub == QLatin1String("erase-all")) {
        if (!arguments.isEmpty())
            return QStringLiteral("nand %1 takes no arguments.").arg(sub);
        return std::nullopt;
    }
    if (sub == QLatin1String("erase") || sub == QLatin1String("read")) {
        // value() gives empty text past the end, so a missing number and a wrong count both fall
        // into the refusal below.
        const auto first = blockNumber(arguments.value(0));
        const auto second = blockNumber(arguments.value(1));
        if (arguments.size() != 2 || !first || !second)
            return QStringLiteral("nand %1 takes two block numbers.").arg(sub);
        if (sub == QLatin1String("erase")) {
            // FIRST and LAST are both block numbers, so "erase 5 3" is refused and "erase 3 3"
            // passes.
            if (*second < *first)
                return QStringLiteral("the last block %1 is before the first %2.").arg(*second).arg(*first);
            plan.inputs.eraseFirst = *first;
            plan.inputs.eraseLast = *second;
            return std::nullopt;
        }
        // For read, the second number is a count, not a last block.
        if (*second == 0)
            return QStringLiteral("read at least one block.");
        // The output's folder must already exist; outputfile::refusal then applies its own checks.
        if (plan.output.isEmpty() || !QFileInfo(QFileInfo(plan.output).absolutePath()).isDir())
            return QStringLiteral("nand read needs -o FILE in a folder that exists.");
        if (const auto refusal = outputfile::refusal(plan.output))
            return refusal;
        plan.inputs.readFirst = *first;
        plan.inputs.readCount = *second;
        return std::nullopt;
    }
    if (sub == QLatin1String("download")) {
        // The limit is fileChecked's size, which matches the three slots that runPlan fills.
        if (arguments.size() > int(plan.inputs.fileChecked.size()))
            return QStringLiteral("nand download takes at most three files.");
        // Required start: every NAND file must be written as FILE@BLOCK.
        if (const auto refusal = readFileTargets(arguments, FileStart::Required, plan.files))
            return refusal;
        return std::nullopt;
    }
    return QStringLiteral("unknown NAND command '%1'.").arg(sub);
}

// The plan's numbers against the NAND the box reported.
std::optional<QString> refusalFor(const NandPlan &plan, const NandState &state)
{
    const int total = state.totalBlocks;
    // Blocks count from 0: with 1024 blocks, LAST 1024 is refused and 1023 passes.
    if (plan.subcommand == QLatin1String("erase") && plan.inputs.eraseLast >= total)
        return QStringLiteral("block %1 is past the last one (%2).").arg(plan.inputs.eraseLast).arg(total - 1);
    // The sum is taken in 64 bits so it can't overflow int. With 1024 blocks, "read 1000 30" gives
    // 1030 > 1024 and reports blocks 1000 to 1029.
    if (plan.subcommand == QLatin1String("read")
        && int64_t(plan.inputs.readFirst) + plan.inputs.readCount > int64_t(total))
        return QStringLiteral("blocks %1 to %2 run past the last one (%3).")
            .arg(plan.inputs.readFirst)
            .arg(int64_t(plan.inputs.readFirst) + plan.inputs.readCount - 1)
            .arg(total - 1);
    if (plan.subcommand == QLatin1String("download")) {
        // The layout is counted in blocks of blockSize; a refusal names the offending file and
        // counts in "block".
        if (const auto refused = FileLayout::ofUnits(uint64_t(state.blockSize), total)
                                     .check(placesOf(plan.files, FileStart::Required, uint64_t(state.blockSize))))
            return refused->fault.lineText(plan.files[refused->index].path, QStringLiteral("block"));
    }
    return std::nullopt;
}

ExitStatus runPlan(CommandSession &session, const CommandLine &line, NandPlan &plan, NandSession &nand,
                   CommandResult &result)
{
    const QString &sub = plan.subcommand;
    // erase-all needs no geometry, so it skips Refresh and the checks against it.
    if (sub == QLatin1String("erase-all"))
        return nand.run(NandOperation::EraseAll);
    // Every other operation needs the NAND's geometry: the operator presses Refresh first.
    const ExitStatus refreshed = nand.run(NandOperation::Refresh);
    // A failed Refresh ends the command with its status; info needs nothing beyond Refresh.
    if (refreshed != ExitStatus::Good || sub == QLatin1String("info"))
        return refreshed;
    if (const auto refusal = refusalFor(plan, nand.state))
        return line.usageError(*refusal);
    if (sub == QLatin1String("bad-blocks")) {
        // ReadBadBlocks runs only when Refresh reported bad blocks; the list is then whatever the
        // view holds.
        const ExitStatus read = nand.state.hasBadBlocks ? nand.run(NandOperation::ReadBadBlocks) : ExitStatus::Good;
        QJsonArray blocks;
        for (int32_t block : nand.view().badBlocks())
            blocks.append(block);
        result.fields.insert(QStringLiteral("badBlocks"), blocks);
        result.summary << QStringLiteral("Bad blocks: %1").arg(blocks.size());
        return read;
    }
    if (sub == QLatin1String("erase"))
        return nand.run(NandOperation::EraseRange, plan.inputs);
    if (sub == QLatin1String("read")) {
        const ExitStatus read = nand.run(NandOperation::ReadBlocks, plan.inputs);
        if (read != ExitStatus::Good)
            return read;
        // The blocks are written only after a good read; a write failure is shown and ends as
        // Failed.
        if (durable::replaceWhole(plan.output, nand.view().readBlocks()) != durable::WriteResult::Written) {
            session.prompter.message(QStringLiteral("'%1' can't be written.").arg(plan.output), session.caption);
            return ExitStatus::Failed;
        }
        result.fields.insert(QStringLiteral("output"), plan.output);
        result.summary << QStringLiteral("Read %1 blocks from block %2 into %3")
                              .arg(plan.inputs.readCount)
                              .arg(plan.inputs.readFirst)
                              .arg(plan.output);
        return read;
    }
    // Slot k gets file k with its @BLOCK start: two files check slots 0 and 1 and leave slot 2
    // unchecked.
    std::array<bool, 3> checked{};
    for (size_t k = 0; k < plan.files.size(); ++k) {
        checked[k] = true;
        plan.inputs.fileChecked[k] = true;
        plan.inputs.fileStartBlock[k] = plan.files[k].start;
        nand.state.fileSlots[k].path = plan.files[k].path;
        nand.state.fileSlots[k].name = QFileInfo(plan.files[k].path).fileName();
    }
    // A non-empty text is a refusal; it is shown and ends as Usage before Download runs.
    const QString refusal = prepareNandDownload(nand.state, checked, false);
    if (!refusal.isEmpty()) {
        session.prompter.message(refusal, session.caption);
        return ExitStatus::Usage;
    }
    return nand.run(NandOperation::Download, plan.inputs);
}
} // namespace

void addNandOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("info | bad-blocks | erase FIRST LAST | erase-all | "
                                                "download FILE@BLOCK... | read BLOCK COUNT"),
                                 QStringLiteral("The NAND operation."));
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("nand read: the file the blocks are written to."),
                      QStringLiteral("FILE")});
}

CommandResult nandCommand(CommandSession &session, const CommandLine &line)
{
    NandPlan plan;
    // Plan refusals end the command before any device preparation.
    if (const auto refusal = readPlan(line, plan))
        return endedAs(session, line, line.usageError(*refusal));
    PreparedBox prepared;
    if (const auto ended = prepareDevice(session, line, DeviceFamily::Nand, prepared))
        return endedAs(session, line, *ended);
    NandSession nand(session, prepared.device);
    CommandResult result;
    const ExitStatus status = runPlan(session, line, plan, nand, result);
    CommandResult ended = endedAs(session, line, status);
    // The plan's fields replace whatever endedAs put in fields, before the box and NAND fields are
    // added.
    ended.fields = result.fields;
    addBoxResult(ended, session, prepared);
    // NAND information is reported only when the state holds it, which also happens after a failed
    // operation that followed a good Refresh.
    if (nand.state.infoKnown) {
        ended.fields.insert(QStringLiteral("nand"), nand.information());
        ended.summary << QStringLiteral("NAND %1: %2 blocks of %3 bytes, %4 bad, FAT from block %5")
                             .arg(nand.state.deviceName)
                             .arg(nand.state.totalBlocks)
                             .arg(nand.state.blockSize)
                             .arg(nand.state.badBlockCount)
                             .arg(nand.state.fatStartBlock);
    }
    // The plan's own lines follow the NAND line.
    ended.summary << result.summary;
    return ended;
}
