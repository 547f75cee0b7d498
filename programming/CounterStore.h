#pragma once

#include "platform/SettingsStore.h"
#include "programming/ResultTally.h"

// The download window's counters as the settings keep them; a missing key reads as 0.
TallyCounts loadTallyCounts(const SettingsStore &settings);
void saveTallyCounts(const SettingsStore &settings, const TallyCounts &counts);
