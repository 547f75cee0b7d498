#pragma once

#include "catalogue/DeviceCatalogueEntry.h"
#include "platform/Prompter.h"

#include <QList>
#include <QString>

#include <optional>

// The catalogue block inside the main program file, as the editor reads and rewrites it.

// The main program's file name; the editor finds it in the current working folder.
inline constexpr char kMainProgramName[] = "Varnel";

// Every whole record of the catalogue block of `mainProgram`, terminator included. A failure is
// shown with its platform message (caption "Error!") and gives nothing.
std::optional<QList<DeviceCatalogueEntry>> loadCatalogue(const QString &mainProgram, Prompter &prompter);

// Replaces the catalogue block of `mainProgram` by `entries` and a fresh terminator, then says
// "완료". The file is replaced whole or not at all; a failure is shown and the old file stays.
bool writeCatalogue(const QString &mainProgram, const QList<DeviceCatalogueEntry> &entries, Prompter &prompter);
