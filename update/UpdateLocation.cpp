/*
 * Reads the update location setting, trimmed and strictly parsed, and accepts only valid https or
 * file URLs.
 */
#include "update/UpdateLocation.h"

#include "platform/SettingsStore.h"

QUrl UpdateLocation::read(const SettingsStore &settings)
{
    const QString text = settings.readString(SettingsStore::kInitialization, kKey, QString::fromLatin1(kDefault));
    // In StrictMode malformed text gives an invalid URL, which isAccepted then refuses.
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

bool UpdateLocation::isAccepted(const QUrl &location)
{
    const QString scheme = location.scheme();
    return location.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("file"));
}
