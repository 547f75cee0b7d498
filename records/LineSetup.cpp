/*
 * Builds a station's LineSetup. Each value comes from its environment variable first, then from
 * the [Records] setting, with the host name last for the station.
 */
#include "records/LineSetup.h"

#include "platform/SettingsStore.h"

#include <QSysInfo>

namespace {
// A variable that is unset or holds only whitespace counts as absent.
QString chosen(const char *variable, const SettingsStore &settings, const char *key)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? settings.readString("Records", key, QString()).trimmed() : value;
}
} // namespace

LineSetup LineSetup::of(const SettingsStore &settings)
{
    LineSetup setup{chosen(kStationVariable, settings, "Station"), chosen(kDatabaseVariable, settings, "Database")};
    if (setup.station.isEmpty())
        setup.station = QSysInfo::machineHostName();
    return setup;
}
