#pragma once

#include "catalogue/CurrentDevice.h"
#include "catalogue/DeviceCatalogue.h"
#include "shell/DeviceImage.h"
#include "link/Exchange.h"
#include "platform/Prompter.h"

#include <cstdint>

// The device number and firmware version the box last reported.
struct BoxIdentity {
    uint16_t deviceNumber = 0;
    uint16_t firmwareVersion = 0;
};

// Get Device Name & Version: opens the box, asks it and fills `box`. A failed open, write or read
// is reported and leaves `box` as it was. The box is left open.
bool queryBoxIdentity(const Exchange &exchange, Prompter &prompter, const QString &caption, BoxIdentity &box);

enum class RunOutcome { Stopped, OpenDeviceWindow, LoadFirmware };

// RUN: asks the box which firmware it runs, compares it with the selected image and decides.
// Every question goes through `prompter`; the box is left open.
RunOutcome identifyBox(const Exchange &exchange, Prompter &prompter, const QString &caption,
                       const DeviceCatalogue &catalogue, const DeviceImage &image, CurrentDevice &device,
                       BoxIdentity &box);
