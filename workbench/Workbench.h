#pragma once

#include "catalogue/CurrentDevice.h"
#include "platform/FileChooser.h"
#include "link/BoxIdentity.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "platform/OperationGate.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "records/RecordKeeper.h"

#include <QString>

#include <optional>

// What the main window lends its device windows and their workers for the whole run.
// `prompter` and `files` are for the GUI thread; a worker reaches the prompter through its
// window's GuiBridge (WorkerPrompter).
struct Workbench {
    const LinkDriver &driver;
    MessageLog &log;
    Prompter &prompter;
    FileChooser &files;
    OperationGate &gate;
    const SettingsStore &settings;
    CurrentDevice &device;
    QString caption;                 // the program's base name, caption of every plain message box
    RecordKeeper *records = nullptr; // where each run's record goes; none keeps none
    // The device and version the box runs, as RUN found or loaded it: every operation confirms it
    // first, and its record names it.
    std::optional<ConfirmedBox> box{};
};
