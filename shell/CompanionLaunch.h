#pragma once

#include "platform/Prompter.h"

#include <QString>

#include <functional>

// Hand-over to the catalogue editor, which rewrites the catalogue inside the main program file
// and so needs the main program to be gone: write it out of its block, start it, end.
inline constexpr char kCompanionFileName[] = "Rostane";

struct CompanionLaunch {
    QString programFile;   // the main program file carrying the editor's block
    QString programFolder; // the main program's folder: the editor is written and started there
    QString caption;       // the main program's base name, for plain message boxes
    Prompter &prompter;
    // Starts a program file with no arguments from a folder; false when it didn't start.
    std::function<bool(const QString &program, const QString &folder)> startProgram;
};

// Writes the editor program out of block IDR_DEV_UPDATE of the program file into the program
// folder, with its execute permission. An editor file already there is kept unchanged. Each
// failure is shown with its platform message (caption "Error!").
bool writeOutCompanion(const CompanionLaunch &launch);

// Writes the editor out and starts it. True when it started and the main window must end as
// cancelled; false, with the reason shown, when the main window stays. A main program installed
// for all users is never edited in place: that is refused before anything is written.
bool launchCompanion(const CompanionLaunch &launch);

// The real process start: by the file's full path, never looked up on the search path.
bool startDetachedProgram(const QString &program, const QString &folder);
