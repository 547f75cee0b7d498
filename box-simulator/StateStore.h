#pragma once

#include "box-simulator/BoxState.h"

#include <QString>

// The state folder: box.json (firmware validity, FAT start block), firmware.bin,
// socket-<n>.bin and nand.bin. Each file is replaced whole and atomically.
BoxState loadBoxState(const QString &folder, const Scenario &scenario);
// Writes the parts that changed and clears their dirty marks; false if a file couldn't be written.
bool saveBoxState(const QString &folder, BoxState &state);
// The state folder when QUELLINK_SIM_STATE names none.
QString defaultStateFolder();
