#include "varnelctl/Commands.h"
#include "varnelctl/CommandSession.h"

#include "platform/ConsoleStreams.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // A reader that goes away must not cut a run short: the run ends properly whatever its output.
    consolestreams::ignoreBrokenPipe();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString name = commandWords(arguments).join(QLatin1Char(' '));
    for (const Command &command : commands()) {
        if (name != QLatin1String(command.spec.name))
            continue;
        CommandLine line(name, QString::fromUtf8(command.spec.description), command.spec.deviceCommand);
        command.spec.addOptions(line.parser);
        if (const auto ended = line.parse(arguments))
            return int(outputsChecked(*ended));
        CommandSession session(QCoreApplication::applicationFilePath(), qEnvironmentVariable("VARNEL_DRIVER"),
                               ProgressPrinter::styleFor(line.quiet()));
        CommandResult result = command.run(session, line);
        return int(result.deliver(line.json(), session.log));
    }
    const bool help = arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    std::fputs(qPrintable(overviewHelp()), help ? stdout : stderr);
    if (!help)
        std::fprintf(stderr, "\nvarnelctl: %s\n",
                     name.isEmpty() ? "no command given."
                                    : qPrintable(QStringLiteral("unknown command '%1'.").arg(name)));
    return int(outputsChecked(help ? ExitStatus::Good : ExitStatus::Usage));
}
