#pragma once

#include "catalogue/CurrentDevice.h"
#include "link/BoxIdentity.h"
#include "link/MessageLog.h"
#include "records/RecordKeeper.h"

#include <QString>

#include <functional>

// What every operation's record takes from the session's parts, the same for download runs, NAND
// operations and firmware loading.

// A device, or the box's as confirmed, as a record names it.
RunRecord::Device recordedDevice(const CurrentDevice &device);
RunRecord::Device recordedDevice(const ConfirmedBox &box);

// Keeps `record`. The first record that can't be kept is told in the log and, unless the
// operation was stopped, to the operator through `tell`.
void keepOperationRecord(RecordKeeper &records, const RunRecord &record, MessageLog &log, bool stopped,
                         const std::function<void(const QString &)> &tell);
