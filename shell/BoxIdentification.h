#pragma once

#include "catalogue/CurrentDevice.h"
#include "catalogue/DeviceCatalogue.h"
#include "shell/DeviceImage.h"
#include "link/BoxIdentity.h"
#include "link/Exchange.h"
#include "platform/Prompter.h"

#include <cstdint>

enum class RunOutcome { Stopped, OpenDeviceWindow, LoadFirmware };

// RUN: asks the box which firmware it runs, compares it with the selected image and decides.
// Every question goes through `prompter`; the box is left open.
RunOutcome identifyBox(const Exchange &exchange, Prompter &prompter, const QString &caption,
                       const DeviceCatalogue &catalogue, const DeviceImage &image, CurrentDevice &device,
                       BoxIdentity &box);
