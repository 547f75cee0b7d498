#pragma once

#include "platform/ProgramPaths.h"

#include <QString>

// A program runs from a folder its user owns (the runnable folder: its log lies beside it) or
// from one installed for every user (a package's, or any this user can't write): then its own
// files go to the user's data folder, and whoever installed it changes what the folder holds.

// The file a package puts beside its programs: the package manager owns this folder.
inline constexpr char kPackageManagedMarker[] = "package-managed";

// True when the package manager's marker lies in the folder or this user can't write to it.
bool installedForAllUsers(const QString &programFolder);

// The program's log: beside the program, or in `userDataFolder` (made when missing) when the
// program is installed for all users.
QString logPathOf(const ProgramPaths &paths, const QString &userDataFolder);
