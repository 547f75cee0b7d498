#pragma once

#include "link/Exchange.h"
#include "platform/Prompter.h"

#include <QString>

#include <cstdint>

// The device number and firmware version the box reports to Get Device Name & Version.
struct BoxIdentity {
    uint16_t deviceNumber = 0;
    uint16_t firmwareVersion = 0;

    friend bool operator==(const BoxIdentity &, const BoxIdentity &) = default;
};

// A firmware version as the operator reads it: 0x0103 is "1.03".
QString versionText(uint16_t version);

// What a window or command was opened for: the box's identity as last confirmed, and the name of
// its device for the operator (empty when the catalogue doesn't know it).
struct ConfirmedBox {
    BoxIdentity identity;
    QString deviceName;
    // The box's serial when the driver names its boxes.
    QString serial = {};
    // The driver plays the box (the box simulator).
    bool simulated = false;
};

// Get Device Name & Version on the open box, logged as a step. A failed write or read is told
// and leaves `box` as it was.
bool askBoxIdentity(const Exchange &exchange, Prompter &prompter, const QString &caption, BoxIdentity &box);

// Opens the box (Close, then OpenDevice), throws away a stale reply and asks it. A failed open,
// write or read is told and leaves `box` as it was. The box is left open.
bool queryBoxIdentity(const Exchange &exchange, Prompter &prompter, const QString &caption, BoxIdentity &box);

enum class BoxCheck { Same, Other, Unreachable };

// Every operation starts here, on the freshly opened box: another program may have loaded other
// firmware since the box was last checked, and chips must never be worked on for a device the
// box no longer runs. Other firmware is told to the operator and the log; nothing else is sent.
BoxCheck confirmBox(const Exchange &exchange, Prompter &prompter, const QString &caption, const ConfirmedBox &expected);
