/*
 * Each call opens its own native QSettings for the organization and the program's base name, so no
 * handle is kept between calls. Every write syncs the store and then the store file's folder
 * before it returns.
 */
#include "platform/SettingsStore.h"

#include "platform/DurableFile.h"

#include <QSettings>

namespace {
// Joins section and key into the group path QSettings uses: for example, section "Initialization"
// and key "X" give "Initialization/X".
QString keyPath(const char *section, const char *key)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(key);
}
} // namespace

int SettingsStore::readInt(const char *section, const char *key, int fallback) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, baseName_);
    bool ok = false;
    // toInt reports failure for a missing key or a value that is not numeric, so both read as the
    // fallback.
    const int value = settings.value(keyPath(section, key)).toInt(&ok);
    return ok ? value : fallback;
}

void SettingsStore::writeInt(const char *section, const char *key, int value) const
{
    writeInts(section, {{key, value}});
}

void SettingsStore::writeInts(const char *section, const QList<std::pair<const char *, int>> &values) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, baseName_);
    for (const auto &[key, value] : values)
        settings.setValue(keyPath(section, key), value);
    // The values are written first, and then the folder holding the settings file is synced.
    settings.sync();
    durable::syncFolderOf(settings.fileName());
}

QString SettingsStore::readString(const char *section, const char *key, const QString &fallback) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, baseName_);
    // A missing key yields the fallback through value()'s default; a stored value of any kind is
    // converted to text.
    return settings.value(keyPath(section, key), fallback).toString();
}

void SettingsStore::writeString(const char *section, const char *key, const QString &value) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, baseName_);
    settings.setValue(keyPath(section, key), value);
    settings.sync();
    durable::syncFolderOf(settings.fileName());
}
