#pragma once

#include "catalogue/CurrentDevice.h"
#include "shell/BoxIdentification.h"
#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"
#include "varnelctl/CommandSession.h"

#include <optional>

enum class DeviceFamily { Target, Nand };

// What a device command learnt of the box before its work.
struct PreparedBox {
    BoxIdentity box;      // as the box reported it
    CurrentDevice device; // the device its firmware serves, as the catalogue describes it
    bool loaded = false;  // --load wrote the --image into it

    // What the box runs for the command's work: the operation confirms it before anything else.
    ConfirmedBox runsNow(const DeviceCatalogue &catalogue) const;
};

// What a device command asks of the box before its work: which box, and the image it must run.
struct BoxRequest {
    QString box;   // the serial asked for; empty: the one box connected
    QString image; // empty: whatever the box runs
    bool load = false;

    // --box (or VARNEL_BOX), --image and --load.
    static BoxRequest of(const CommandLine &line) { return {line.box(), line.image(), line.loadImage()}; }
};

// Starts the session and learns what the box runs; with --image, checks that it runs that image's
// device and version, or with --load loads it. The status that ends the command: the box can't be
// reached (3), runs another device or version or no device of `family` (4), a bad image (2);
// nothing when the command may go on, with the box left open.
std::optional<ExitStatus> prepareDevice(CommandSession &session, const CommandLine &line, DeviceFamily family,
                                        PreparedBox &prepared);
// prepareDevice's part once the session started, for what `request` asks: for a command with
// checks of its own between.
std::optional<ExitStatus> prepareStartedDevice(CommandSession &session, const BoxRequest &request, DeviceFamily family,
                                               PreparedBox &prepared);

// The result's box part: the box, and whether the image was loaded.
void addBoxResult(CommandResult &result, const CommandSession &session, const PreparedBox &prepared);
