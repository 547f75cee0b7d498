#include "UpdateLocation.h"

#include "SettingsStore.h"

QUrl UpdateLocation::read(const SettingsStore &settings)
{
    const QString text = settings.readString(SettingsStore::kInitialization, kKey, QString::fromLatin1(kDefault));
    return QUrl(text.trimmed(), QUrl::StrictMode);
}
