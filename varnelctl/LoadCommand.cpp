/*
 * Handles load: it checks for a single IMAGE file, starts the session and reads the image. With
 * --force, it identifies the box and always loads. Otherwise it compares the box's firmware with
 * the image and loads only when they differ. The result gives the image's JSON, whether loading
 * succeeded, the box line, and one line for the outcome.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/DeviceImageFile.h"

#include "link/BoxIdentity.h"

#include <QFileInfo>

void addLoadOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("force"), QStringLiteral("Load even when the box runs the image already.")});
    parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The device firmware image file."));
}

CommandResult loadCommand(CommandSession &session, const CommandLine &line)
{
    const QStringList arguments = line.positional();
    if (arguments.size() != 1)
        return endedAs(session, line, line.usageError(QStringLiteral("load takes one IMAGE.")));
    // This is checked before session.start, so a wrong path never reaches the box.
    if (!QFileInfo(arguments[0]).isFile())
        return endedAs(session, line, line.usageError(QStringLiteral("'%1' is no image file.").arg(arguments[0])));
    if (const auto ended = session.start(line))
        return endedAs(session, line, *ended);
    SelectionState selection;
    if (!readImage(session, arguments[0], selection))
        return endedAs(session, line, ExitStatus::Usage);

    BoxIdentity box;
    bool load = true;
    // With --force, the comparison is skipped and load stays true.
    if (line.parser.isSet(QStringLiteral("force"))) {
        if (const auto ended = session.identify(box))
            return endedAs(session, line, *ended);
    } else {
        // As RUN answered Yes to its question.
        const Comparison comparison = compareWithImage(session, selection, box, Prompter::Answer::Yes);
        if (comparison.interrupted)
            return endedAs(session, line, ExitStatus::Interrupted);
        // A stopped comparison ends as Unreachable when the link failed, and as OtherFirmware
        // otherwise.
        if (comparison.outcome == RunOutcome::Stopped)
            return endedAs(session, line,
                           session.prompter.linkFailed() ? ExitStatus::Unreachable : ExitStatus::OtherFirmware);
        // Only a LoadFirmware outcome loads; any other outcome means the box already runs this
        // image, so the exchange is closed here.
        load = comparison.outcome == RunOutcome::LoadFirmware;
        if (!load)
            session.exchange.close();
    }
    // loadFirmware returns a status only on failure. With no load, the result is nullopt, which
    // ends as Good.
    const auto failed = load ? loadFirmware(session, selection, arguments[0], box) : std::nullopt;
    CommandResult result = endedAs(session, line, failed.value_or(ExitStatus::Good));
    result.fields.insert(QStringLiteral("image"), imageJson(selection));
    // "loaded" is true only when a load was tried and returned no failure.
    result.fields.insert(QStringLiteral("loaded"), load && !failed);
    result.summary << boxLine(session, box);
    result.summary << (!load    ? QStringLiteral("The box runs the image already")
                       : failed ? QStringLiteral("Loading failed")
                                : QStringLiteral("Loaded %1 %2 into the box")
                                      .arg(selection.device.name, versionText(selection.device.version)));
    return result;
}
