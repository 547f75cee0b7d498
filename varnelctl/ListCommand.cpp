/*
 * Handles list: it binds the driver and reports each box's serial and location, both in the JSON
 * "boxes" array and as summary lines. When the driver library can't list boxes, a message is
 * shown, the status stays Good and the array is empty.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"

#include <QJsonArray>

CommandResult listCommand(CommandSession &session, const CommandLine &line)
{
    if (!line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("list takes no arguments.")));
    // Without a bound driver nothing can be listed, so the command ends as Unreachable.
    if (!session.bindDriver())
        return endedAs(session, line, ExitStatus::Unreachable);
    const auto boxes = session.driver.listBoxes();
    if (!boxes)
        session.prompter.message(
            QStringLiteral("The driver library can't name its boxes: it drives one box, chosen by the driver."),
            session.caption);
    CommandResult result = endedAs(session, line, ExitStatus::Good);
    QJsonArray list;
    // value_or gives an empty list, so an unlistable driver still yields "boxes": [].
    for (const BoxPort &box : boxes.value_or(QList<BoxPort>{})) {
        list.append(QJsonObject{{QStringLiteral("serial"), box.serial}, {QStringLiteral("location"), box.location}});
        result.summary << QStringLiteral("%1  %2").arg(box.serial, box.location);
    }
    result.fields.insert(QStringLiteral("boxes"), list);
    return result;
}
