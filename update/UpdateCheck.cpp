#include "update/UpdateCheck.h"

#include "update/FetchWait.h"
#include "platform/InstallForm.h"
#include "platform/Prompter.h"
#include "update/UpdateDescription.h"
#include "update/UpdateLocation.h"
#include "update/UrlFetch.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace {
const QString kCheckCaption = QStringLiteral("<Program Update Check>");
constexpr qint64 kMaxDescriptionBytes = 4 * 1024 * 1024;

std::optional<UpdateDescription> fetchRemote(const UpdateContext &context)
{
    UrlFetch fetch;
    fetch.start(context.location, context.timeout, kMaxDescriptionBytes);
    context.wait.waitFor(fetch);
    if (fetch.result() != UrlFetch::Result::Ok)
        return std::nullopt;
    return UpdateDescription::parse(fetch.data());
}

std::optional<UpdateDescription> readLocal(const QString &programFolder)
{
    QFile file(QDir(programFolder).filePath(QStringLiteral("update.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return UpdateDescription::parse(file.readAll());
}

bool canRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// True when every named entry is installed and listed locally as not older, and at least one
// entry was; the first entry that fails ends the walk.
bool isLatest(const UpdateDescription &remote, const QString &programFolder)
{
    bool confirmed = false;
    std::optional<UpdateDescription> local;
    bool localRead = false;
    for (const UpdateEntry &entry : remote.files()) {
        if (entry.name.isEmpty() || entry.version.isEmpty())
            continue;
        QString path = programFolder + QLatin1Char('/') + entry.name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!canRead(path))
            return false;
        if (!localRead) {
            local = readLocal(programFolder);
            localRead = true;
        }
        if (!local || !local->listsAtLeast(entry.name, entry.version))
            return false;
        confirmed = true;
    }
    return confirmed;
}
} // namespace

UpdateOutcome checkForUpdate(const UpdateContext &context)
{
    // The updater rewrites the program folder, which belongs to whoever installed it for all users.
    if (installedForAllUsers(context.programFolder)) {
        context.prompter.message(QStringLiteral("%1 is installed for all users in %2: updates come from its package\r\n"
                                                "(sudo apt update && sudo apt upgrade) or its administrator.\r\n"
                                                "Nothing was checked or changed.")
                                     .arg(context.caption, context.programFolder),
                                 kCheckCaption);
        return UpdateOutcome::KeepRunning;
    }
    // The updater takes only these locations; agreeing to an update it must refuse would end
    // the program for nothing.
    if (!UpdateLocation::isAccepted(context.location)) {
        context.prompter.message(QStringLiteral("The update location \"%1\" is not an https or file URL.\r\n"
                                                "Nothing was checked or changed.")
                                     .arg(context.location.toDisplayString()),
                                 kCheckCaption);
        return UpdateOutcome::KeepRunning;
    }
    const std::optional<UpdateDescription> remote = fetchRemote(context);
    if (!remote) {
        context.prompter.message(QStringLiteral("update info can't find!"), context.caption);
        return UpdateOutcome::KeepRunning;
    }
    if (isLatest(*remote, context.programFolder)) {
        context.prompter.message(QStringLiteral("Current Program is the latest."), kCheckCaption);
        return UpdateOutcome::KeepRunning;
    }
    if (!context.prompter.askYes(QStringLiteral("Current Program is not the latest.\r\nDo you want to upgrade?"),
                                 kCheckCaption))
        return UpdateOutcome::KeepRunning;

    const QString updater = QDir(context.programFolder).filePath(QString::fromLatin1(kUpdaterFileName));
    // A start that fails is reported like a failed write-out: ending now would leave the
    // operator with neither the program nor the updater.
    if (!extractUpdater(context) || !context.startProgram(updater, context.programFolder)) {
        context.prompter.message(QStringLiteral("AutoUpdateProgramLoad Fail!"), context.caption);
        return UpdateOutcome::KeepRunning;
    }
    return UpdateOutcome::EndAsCancelled;
}
