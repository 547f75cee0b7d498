/*
 * Handles identify: it refuses any argument, starts the session, and asks the box who it is. It
 * then closes the exchange and ends good, with the box's line added to the summary.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"

CommandResult identifyCommand(CommandSession &session, const CommandLine &line)
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("identify takes no arguments.")));
    BoxIdentity box;
    if (const auto ended = session.start(line))
        return endedAs(session, line, *ended);
    if (const auto ended = session.identify(box))
        return endedAs(session, line, *ended);
    session.exchange.close();
    CommandResult result = endedAs(session, line, ExitStatus::Good);
    result.summary << boxLine(session, box);
    return result;
}
