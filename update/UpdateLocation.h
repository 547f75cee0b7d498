#pragma once

#include <QString>
#include <QUrl>

class SettingsStore;

namespace UpdateLocation {
// Text setting "UpdateLocation" in section "Initialization" of the main program's settings.
inline constexpr const char *kKey = "UpdateLocation";
// Used while the setting is absent; the ".invalid" name never resolves, so nothing is fetched
// until an operator sets a real location.
inline constexpr const char *kDefault = "https://updates.invalid/varnel/update.xml";

QUrl read(const SettingsStore &settings);

// The locations both the check and the updater take: https or a local file. The files an
// update brings are run later, so they never come over a channel that anyone could alter.
bool isAccepted(const QUrl &location);
} // namespace UpdateLocation
