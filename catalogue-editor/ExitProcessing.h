#pragma once

#include <QString>

#include <optional>

// What the editor does when its dialog has ended, however it ended: remove its own program
// file, then start the main program again. Nothing here shows a message.

// Here a running program may delete its own file, so the file is removed directly.
bool removeSelf(const QString &ownPath);

// Starts the main program from `programFolder`, the editor's own, when it is there. The process id, or 0 when
// nothing was started.
qint64 restartMainProgram(const QString &programFolder);

// removeSelf, then restartMainProgram whether or not the removal worked.
qint64 exitProcessing(const QString &ownPath, const QString &programFolder);

// Where a running program's file can't be deleted, a hidden script deletes it once the program
// has ended, then deletes itself. The script's path and text for the program at `ownPath` (a
// Windows path); nothing when the path has no folder part.
struct RemovalScript {
    QString path;
    QString text;
};
std::optional<RemovalScript> removalScriptFor(const QString &ownPath);
