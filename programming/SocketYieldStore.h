#pragma once

#include "platform/SettingsStore.h"
#include "programming/SocketYield.h"

// Each socket's yield as the settings keep it, beside the counters; a missing key reads as 0.
SocketYields loadSocketYields(const SettingsStore &settings);
void saveSocketYields(const SettingsStore &settings, const SocketYields &yields);
