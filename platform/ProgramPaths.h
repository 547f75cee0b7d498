#pragma once

#include <QString>

// Names derived from the running program's file path.
struct ProgramPaths {
    QString programPath;   // absolute path of the program file
    QString baseName;      // file name without its extension: lock, caption, settings key
    QString programFolder; // folder holding the program file
    QString logPath;       // programPath + " Log.txt"

    static ProgramPaths fromProgramPath(const QString &programPath);
    QString deviceFolder() const;
};
