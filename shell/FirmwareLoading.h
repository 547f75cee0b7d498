#pragma once

#include "link/BoxIdentity.h"
#include "platform/Prompter.h"
#include "session/Session.h"
#include "shell/DeviceImage.h"
#include "shell/LoaderDisplay.h"

#include <QString>

#include <stop_token>

// RUN's firmware loading as one operation, run on a worker with the gate's ticket held: loads the
// image of `device` into the box, which RUN left open, and keeps the loading's record (the image's device and
// file, the firmware the box ran before). When it loads, the session's box runs the image's device
// from then on, and the next operation's record names it. True when the box runs the image now.
bool loadFirmwareImage(Session &session, Prompter &prompter, LoaderDisplay &display, const DeviceImage &image,
                       const CurrentDevice &device, const QString &imagePath, const BoxIdentity &before,
                       std::stop_token stop);
