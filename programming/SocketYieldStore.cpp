/*
 * Keeps each socket's yield in the settings under three keys per socket built by key(). For
 * example, socket 2's failure count lives under "Socket2Fail".
 */
#include "programming/SocketYieldStore.h"

#include <QByteArray>

namespace {
enum Field { Good, Failed, Recent };

QByteArray key(int socket, Field field)
{
    static const char *const kNames[] = {"Good", "Fail", "RecentFails"};
    return "Socket" + QByteArray::number(socket) + kNames[field];
}
} // namespace

SocketYields loadSocketYields(const SettingsStore &settings)
{
    const char *section = SettingsStore::kPreviousSetValue;
    SocketYields yields{};
    for (int i = 0; i < kSocketSlots; ++i) {
        SocketYield &y = yields[size_t(i)];
        y.good = uint32_t(settings.readInt(section, key(i, Good).constData(), 0));
        y.failed = uint32_t(settings.readInt(section, key(i, Failed).constData(), 0));
        // Masked to the five recent bits, so a stored value with higher bits set can't raise
        // needsCheck.
        y.recentFailures = uint8_t(settings.readInt(section, key(i, Recent).constData(), 0) & SocketYield::kRecentMask);
    }
    return yields;
}

void saveSocketYields(const SettingsStore &settings, const SocketYields &yields)
{
    // The keys live until the one write of them all.
    QList<QByteArray> keys;
    QList<std::pair<const char *, int>> values;
    for (int i = 0; i < kSocketSlots; ++i)
        for (Field field : {Good, Failed, Recent})
            keys << key(i, field);
    // keys[3 * i + f] follows the building loop's socket-major Good, Failed, Recent order; for
    // example, socket 1's Recent is at index 5.
    for (int i = 0; i < kSocketSlots; ++i) {
        const SocketYield &y = yields[size_t(i)];
        // Counts go out cast to int, the type writeInts takes.
        const int fields[] = {int(y.good), int(y.failed), int(y.recentFailures)};
        for (int f = 0; f < 3; ++f)
            values.append({keys[3 * i + f].constData(), fields[f]});
    }
    settings.writeInts(SettingsStore::kPreviousSetValue, values);
}
