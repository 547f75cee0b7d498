#pragma once

#include "link/MessageLog.h"
#include "platform/Prompter.h"
#include "shell/StatusLines.h"

#include <QString>

// Where the image functions look and where they speak: the Device folder, plain message boxes
// (captioned with the program's base name), the log and the two status lines.
struct ImageContext {
    QString deviceFolder;
    QString caption;
    Prompter &prompter;
    MessageLog &log;
    StatusLines &status;
};
