#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"

CommandResult identifyCommand(CommandSession &session, const CommandLine &line)
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("identify takes no arguments.")));
    BoxIdentity box;
    if (!session.start())
        return endedAs(session, line, ExitStatus::Unreachable);
    if (const auto ended = session.identify(box))
        return endedAs(session, line, *ended);
    session.exchange.close();
    CommandResult result = endedAs(session, line, ExitStatus::Good);
    result.fields.insert(QStringLiteral("box"), boxJson(box, session.catalogue));
    result.summary << boxLine(box, session.catalogue);
    return result;
}
