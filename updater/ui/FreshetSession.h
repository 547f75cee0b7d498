#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class FreshetWindow;
class UpdateInstaller;

// Starts a program with no arguments in `folder`; false when it could not be started.
using StartProgram = std::function<bool(const QString &program, const QString &folder)>;

// Runs one update from `location` in `window`. The main program has ended by now, so whatever
// the outcome, the main program in the program folder is started again: after an installed
// update Freshet ends; after a failure the window stays and says why.
void runFreshet(UpdateInstaller &installer, FreshetWindow &window, const QString &programFolder, const QUrl &location,
                const StartProgram &startProgram);
