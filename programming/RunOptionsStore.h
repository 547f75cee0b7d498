#pragma once

#include "programming/RunOptions.h"
#include "platform/SettingsStore.h"

// The Auto run's steps as the settings keep them; a missing key reads as RunOptions' default.
RunOptions loadRunOptions(const SettingsStore &settings);
void saveRunOptions(const SettingsStore &settings, const RunOptions &options);
