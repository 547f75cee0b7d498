#pragma once

#include "platform/FileChooser.h"
#include "platform/Prompter.h"

// How a window asks the operator and picks files, on the GUI thread; a worker reaches the
// prompter through its window's GuiBridge (WorkerPrompter). Tests script both.
struct WindowSeams {
    Prompter &prompter;
    FileChooser &files;
};
