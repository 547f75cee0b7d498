#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class FetchWait;
class Prompter;

// What the main window must do after the check.
enum class UpdateOutcome { KeepRunning, EndAsCancelled };

// Everything the check needs from the main program.
struct UpdateContext {
    Prompter &prompter;
    QString caption;       // the program's base name: caption of plain message boxes
    QUrl location;         // where the remote description lives (UpdateLocation::read)
    QString programFile;   // the running program file; it carries the updater block
    QString programFolder; // holds the installed files and "update.xml"; the updater is
                           // written there and started there, as it updates its own folder
    FetchWait &wait;
    // Starts a program with no arguments in `folder`; false when it could not be started.
    std::function<bool(const QString &program, const QString &folder)> startProgram;
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
};

// The updater's file name in the program folder.
inline constexpr const char *kUpdaterFileName = "Freshet";

// The "Update Check" command: compares the installed files with the remote description and,
// when the operator agrees, writes out and starts the updater. A program installed for all users
// is left to its package manager or administrator, and nothing is fetched. A location the updater would
// refuse is refused at once. EndAsCancelled means the updater runs and the main program must
// end without saving.
UpdateOutcome checkForUpdate(const UpdateContext &context);

// Writes the updater out of the program file into the program folder, unless a readable file
// of that name is already there. Shows its own error box on failure.
bool extractUpdater(const UpdateContext &context);
