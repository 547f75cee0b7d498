#pragma once

#include "link/MessageLog.h"
#include "platform/Prompter.h"
#include "shell/StatusLines.h"

#include <QString>

#include <functional>

// Where the image functions look and where they speak: the Device folder, plain message boxes
// (captioned with the program's base name), the log and the two status lines.
struct ImageContext {
    // Runs a read of an image file and returns when it is done.
    using FileWait = std::function<void(const std::function<void()> &read)>;

    QString deviceFolder;
    QString caption;
    Prompter &prompter;
    MessageLog &log;
    StatusLines &status;
    // A window reads aside and keeps its event loop going, so a slow file never freezes it.
    FileWait fileWait = [](const std::function<void()> &read) { read(); };
};
