#pragma once

#include "catalogue/CurrentDevice.h"
#include "shell/BoxIdentification.h"
#include "varnelctl/CommandLine.h"
#include "varnelctl/Session.h"

#include <optional>

enum class DeviceFamily { Target, Nand };

// Starts the session and learns what the box runs: the device of a device command is the one the
// box's firmware serves, as the catalogue describes it. The status that ends the command when the
// box can't be reached (3) or runs no device of `family` (4); nothing when it may go on, with the
// box left open.
std::optional<ExitStatus> prepareDevice(Session &session, const CommandLine &line, DeviceFamily family,
                                        BoxIdentity &box, CurrentDevice &device);
