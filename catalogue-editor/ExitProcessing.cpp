/*
 * Ends an editor session: it removes the editor's file and starts the main program, detached, from
 * the given folder. It also builds a batch script that retries deleting a file until it is gone,
 * then deletes itself.
 */
#include "catalogue-editor/ExitProcessing.h"

#include "catalogue-editor/CatalogueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

bool removeSelf(const QString &ownPath)
{
    return !ownPath.isEmpty() && QFile::remove(ownPath);
}

qint64 restartMainProgram(const QString &programFolder)
{
    // Started by its full path from its own folder, never looked up on the search path.
    const QString program = QDir(programFolder).absoluteFilePath(QString::fromLatin1(kMainProgramName));
    if (!QFileInfo(program).isFile())
        return 0;
    qint64 pid = 0;
    // The pid is filled only when the start succeeds, so 0 means nothing was started.
    return QProcess::startDetached(program, {}, programFolder, &pid) ? pid : 0;
}

qint64 exitProcessing(const QString &ownPath, const QString &programFolder)
{
    removeSelf(ownPath);
    return restartMainProgram(programFolder);
}

std::optional<RemovalScript> removalScriptFor(const QString &ownPath)
{
    // Only a backslash counts as a separator, so a path with forward slashes alone gives nothing.
    const qsizetype slash = ownPath.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return std::nullopt;
    RemovalScript script;
    script.path = ownPath.left(slash) + QStringLiteral("\\Delete.bat");
    // %1 is the program and %2 the script, each quoted for paths with blanks, and lines end in CR
    // LF.
    script.text = QStringLiteral(":Repeat\r\ndel \"%1\"\r\nif exist \"%1\" goto Repeat\r\ndel \"%2\"\r\n")
                      .arg(ownPath, script.path);
    return script;
}
