/*
 * Implements the read-master command. addReadMasterOptions registers its options.
 * readMasterCommand checks them, prepares a target device, reads a byte range from the MASTER chip
 * on a worker thread and writes the bytes whole to the output file. Checks run from cheapest to
 * costliest: the arguments, the output's folder, the output file's own refusal, then the range
 * against the prepared device. A bad command line therefore returns before the box is prepared.
 * The output path and a summary are added only when both the read and the write succeed.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/ConsoleSocketDisplay.h"
#include "varnelctl/DevicePreparation.h"

#include "platform/DurableFile.h"
#include "platform/OutputFile.h"
#include "programming/MasterRead.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A number in C notation: 0x for hexadecimal, decimal otherwise.
std::optional<uint32_t> numberOption(const CommandLine &line, const QString &name)
{
    // An absent option gives empty text, which fails to convert and leaves ok false. That yields
    // nullopt, which the caller treats as missing. For example, "0x1F" parses as 31, while "0x"
    // alone or "-1" gives nullopt.
    bool ok = false;
    const QString text = line.parser.value(name);
    const uint32_t value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}
} // namespace

void addReadMasterOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("address"), QStringLiteral("The first byte to read (0x for hexadecimal)."),
                      QStringLiteral("A")});
    parser.addOption({QStringLiteral("length"), QStringLiteral("How many bytes to read."), QStringLiteral("N")});
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("The file the bytes are written to."),
                      QStringLiteral("FILE")});
}

CommandResult readMasterCommand(CommandSession &session, const CommandLine &line)
{
    const auto start = numberOption(line, QStringLiteral("address"));
    const auto length = numberOption(line, QStringLiteral("length"));
    const QString output = line.parser.value(QStringLiteral("output"));
    // All three options are required and no positional arguments are allowed; any lack is a usage
    // error.
    if (!start || !length || output.isEmpty() || !line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("read-master needs --address, --length and -o.")));
    // The folder that will hold the output must already exist; a relative path is resolved against
    // the current directory.
    if (!QFileInfo(QFileInfo(output).absolutePath()).isDir())
        return endedAs(session, line,
                       line.usageError(QStringLiteral("'%1' has no folder to be written to.").arg(output)));
    if (const auto refusal = outputfile::refusal(output))
        return endedAs(session, line, line.usageError(*refusal));

    PreparedBox prepared;
    if (const auto ended = prepareDevice(session, line, DeviceFamily::Target, prepared))
        return endedAs(session, line, *ended);
    // The range is checked against the device the box was prepared for. On refusal the exchange is
    // closed before reporting.
    if (const auto refusal = masterReadRefusal(*start, *length, prepared.device)) {
        session.exchange.close();
        QString text = *refusal;
        // The refusal text may hold CRLF line breaks; they become spaces so the usage error stays
        // on one line.
        return endedAs(session, line, line.usageError(text.replace(QLatin1String("\r\n"), QLatin1String(" "))));
    }

    ResultTally tally;
    ConsoleSocketDisplay display(session.progress, false);
    RunContext run(session.driver, session.log, session.prompter, session.caption, display, tally, session.records);
    run.box = session.box;
    run.stoppedBy = [&session] { return session.stopCause(); };
    // A zero-filled buffer of exactly length bytes, which the worker fills in place.
    QByteArray data(qsizetype(*length), '\0');
    // A worker that ends without reporting a result leaves this value, which is not Finished, so
    // the run counts as Failed.
    ExchangeResult code = kAlreadyReported;
    // The phase is set before the worker starts, so every percentage it shows is named as a read.
    session.progress.setPhase(WorkPhase::Read);
    const bool finished = session.runWorker([&](std::stop_token stop) {
        run.stop = stop;
        masterReadWorker(
            run, prepared.device, *start, *length, reinterpret_cast<uint8_t *>(data.data()),
            [&](int percent) { session.progress.show(percent); }, [&](ExchangeResult ended) { code = ended; });
    });
    // Precedence is interruption first, then a failed link, then the worker's own result.
    ExitStatus status = !finished                          ? ExitStatus::Interrupted
                        : session.prompter.linkFailed()    ? ExitStatus::Unreachable
                        : code != ExchangeResult::Finished ? ExitStatus::Failed
                                                           : ExitStatus::Good;
    // The file is written only after a fully good read, so a failed read never writes it.
    if (status == ExitStatus::Good && durable::replaceWhole(output, data) != durable::WriteResult::Written) {
        session.prompter.message(QStringLiteral("'%1' can't be written.").arg(output), session.caption);
        status = ExitStatus::Failed;
    }
    CommandResult result = endedAs(session, line, status);
    addBoxResult(result, session, prepared);
    // The field uses uppercase hex and the summary lowercase. For example, start 0xABC gives
    // "0x00000ABC" here and "0x00000abc" below.
    result.fields.insert(QStringLiteral("address"), QString::asprintf("0x%08X", *start));
    result.fields.insert(QStringLiteral("length"), qint64(*length));
    if (status == ExitStatus::Good) {
        result.fields.insert(QStringLiteral("output"), output);
        result.summary << QStringLiteral("Read %1 bytes of the MASTER chip from 0x%2 into %3")
                              .arg(*length)
                              .arg(*start, 8, 16, QLatin1Char('0'))
                              .arg(QDir::toNativeSeparators(output));
    }
    return result;
}
