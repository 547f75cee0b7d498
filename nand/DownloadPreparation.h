#pragma once

#include "nand/NandState.h"

#include <QString>

#include <array>

// Loads the file of every checked row into its slot, on the GUI thread before Download starts.
// Returns the message that stops the download, or an empty text when all is loaded.
QString prepareNandDownload(NandState &state, const std::array<bool, 3> &fileChecked, bool fatChecked);
