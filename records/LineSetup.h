#pragma once

#include <QString>

class SettingsStore;

// Where a station's run records go beyond its PC: the station's name, which every record carries,
// and the line's records database. Each is taken from its variable, else from the records' owner's
// settings ([Records] Station=, Database=); the station's name else from the host name.
struct LineSetup {
    static constexpr const char *kStationVariable = "VARNEL_STATION";
    static constexpr const char *kDatabaseVariable = "VARNEL_RECORDS_DB";

    QString station;
    // A libpq connection string or URI; empty when the records stay on this PC.
    QString database;

    static LineSetup of(const SettingsStore &settings);
};
