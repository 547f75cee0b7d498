/*
 * Assembles the UpdateContext for one check and passes it to checkForUpdate. It uses the session's
 * caption and its stored update location, the caller's program file and folder, a
 * CheckingIndicator on parent as the wait, and QProcess::startDetached as the launcher.
 */
#include "update/ui/UpdateCommand.h"

#include "update/ui/CheckingIndicator.h"
#include "update/UpdateLocation.h"
#include "session/Session.h"

#include <QProcess>

UpdateOutcome runUpdateCheck(const Session &session, Prompter &prompter, const QString &programFile,
                             const QString &programFolder, QWidget *parent)
{
    CheckingIndicator indicator(parent);
    const UpdateContext context{
        .prompter = prompter,
        .caption = session.caption,
        .location = UpdateLocation::read(session.settings),
        .programFile = programFile,
        .programFolder = programFolder,
        .wait = indicator,
        // Started by its full path, never looked up on the search path.
        .startProgram = [](const QString &program,
                           const QString &folder) { return QProcess::startDetached(program, {}, folder); },
    };
    return checkForUpdate(context);
}
