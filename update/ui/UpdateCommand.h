#pragma once

#include "update/UpdateCheck.h"

#include <QString>

class QWidget;
class Prompter;
class Session;

// The main window's "Update Check" (command 32778): reads the update location from the
// settings, waits behind the modal indicator, starts the updater from the program folder.
// The main window ends as cancelled when this returns EndAsCancelled.
UpdateOutcome runUpdateCheck(const Session &session, Prompter &prompter, const QString &programFile,
                             const QString &programFolder, QWidget *parent);
