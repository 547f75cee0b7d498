#include "varnelctl/Commands.h"
#include "varnelctl/CommandSession.h"

#include "platform/ConsoleStreams.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

namespace {
constexpr std::chrono::seconds kShippingGrace{3};

// What ends varnelctl before any command runs: its help, its version or a usage error, as one
// JSON object with --json.
ExitStatus endEarly(const QString &command, ExitStatus status, const QString &text, bool json)
{
    CommandResult result;
    result.command = command;
    result.status = status;
    if (status == ExitStatus::Usage)
        result.fields.insert(QStringLiteral("error"), text);
    return result.deliverUnlogged(json);
}
} // namespace

int main(int argc, char **argv)
{
    // A reader that goes away must not cut a run short: the run ends properly whatever its output.
    consolestreams::ignoreBrokenPipe();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool json = arguments.contains(QStringLiteral("--json"));
    const QString name = commandWords(arguments).join(QLatin1Char(' '));
    for (const Command &command : commands()) {
        if (name != QLatin1String(command.spec.name))
            continue;
        CommandLine line(name, QString::fromUtf8(command.spec.description), command.spec.deviceCommand,
                         command.spec.usesBox);
        command.spec.addOptions(line.parser);
        if (const auto ended = line.parse(arguments)) {
            if (!line.json())
                return int(outputsChecked(*ended));
            return int(endEarly(name, *ended, line.error(), true));
        }
        CommandSession session(QCoreApplication::applicationFilePath(), qEnvironmentVariable("VARNEL_DRIVER"),
                               ProgressPrinter::styleFor(line.quiet()));
        CommandResult result = command.run(session, line);
        if (!line.error().isEmpty())
            result.fields.insert(QStringLiteral("error"), line.error());
        const ExitStatus status = result.deliver(line.json(), session.log);
        // The result is out; the run's record gets a moment to reach the line database, and
        // waits on this PC when it doesn't.
        session.records.settleShipping(kShippingGrace);
        return int(status);
    }
    if (name.isEmpty() && arguments.contains(QStringLiteral("--version"))) {
        CommandResult result;
        result.command = QStringLiteral("version");
        result.fields.insert(QStringLiteral("version"), versionLine().section(QLatin1Char(' '), 1));
        result.summary << versionLine();
        return int(result.deliverUnlogged(json));
    }
    const bool help = arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    const QString error = help             ? QString()
                          : name.isEmpty() ? QStringLiteral("no command given.")
                                           : QStringLiteral("unknown command '%1'.").arg(name);
    if (!json || help)
        std::fputs(qPrintable(overviewHelp()), help && !json ? stdout : stderr);
    if (!help)
        std::fprintf(stderr, "\nvarnelctl: %s\n", qPrintable(error));
    if (!json)
        return int(outputsChecked(help ? ExitStatus::Good : ExitStatus::Usage));
    return int(endEarly(name, help ? ExitStatus::Good : ExitStatus::Usage, error, true));
}
