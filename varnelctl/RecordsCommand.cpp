/*
 * Implements records sync. After checking that there are no arguments and that a line database is
 * set, a worker connects to that database and ships every kept record. One variant carries either
 * the shipping count or the problem met while connecting or shipping. A setting problem becomes a
 * usage error, and any other problem is reported with the status Unreachable. A stopped run still
 * reports the counts it reached, with the status Interrupted.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/CommandSession.h"
#include "varnelctl/Commands.h"

#include "records/LineShipping.h"

CommandResult recordsSyncCommand(CommandSession &session, const CommandLine &line)
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("records sync takes no arguments.")));
    const LineSetup &setup = session.records.line();
    if (setup.database.isEmpty())
        return endedAs(session, line,
                       line.usageError(QStringLiteral("no line database is set: set %1, or Database= under [Records] "
                                                      "in Varnel's settings.")
                                           .arg(QLatin1String(LineSetup::kDatabaseVariable))));
    // Starts as a default ShipCount, so it holds a count even if the worker never assigns it.
    std::variant<ShipCount, LineProblem> shipped = ShipCount();
    const bool whole = session.runWorker([&](std::stop_token stop) {
        // Connecting yields either a database or a LineProblem; a problem is stored in place of
        // the count.
        auto connected = LineDatabase::connectToShip(setup.database);
        if (auto *problem = std::get_if<LineProblem>(&connected))
            shipped = *problem;
        else
            shipped = shipRecords(*std::get<std::unique_ptr<LineDatabase>>(connected), session.records.folder(), setup,
                                  ShipScope::Everything, stop);
    });
    if (const auto *problem = std::get_if<LineProblem>(&shipped)) {
        // A Setting problem is a configuration fault, so it is reported as a usage error rather
        // than an unreachable database.
        if (problem->kind == LineProblem::Kind::Setting)
            return endedAs(session, line, line.usageError(problem->text));
        session.prompter.message(shippingProblemText(*problem, setup.database), session.caption);
        return endedAs(session, line, ExitStatus::Unreachable);
    }
    const ShipCount count = std::get<ShipCount>(shipped);
    const QString target = LineDatabase::targetOf(setup.database);
    CommandResult result = endedAs(session, line, whole ? ExitStatus::Good : ExitStatus::Interrupted);
    result.fields.insert(QStringLiteral("database"), target);
    result.fields.insert(QStringLiteral("shipped"), count.stored);
    // Records sent that the database already held. For example, 10 sent with 7 stored gives 3
    // present.
    result.fields.insert(QStringLiteral("present"), count.sent - count.stored);
    result.fields.insert(QStringLiteral("damaged"), count.damaged);
    result.summary << QStringLiteral("Shipped %1 records the line database %2 lacked; %3 were there already.")
                          .arg(count.stored)
                          .arg(target)
                          .arg(count.sent - count.stored);
    if (count.damaged > 0)
        result.summary << QStringLiteral("%1 damaged lines were passed over.").arg(count.damaged);
    // A partial sync leaves the remaining records here for a later sync.
    if (!whole)
        result.summary << QStringLiteral("Stopped: the rest waits on this PC.");
    return result;
}
