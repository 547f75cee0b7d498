/*
 * Helpers behind the download list: they check and parse start sector text, order the rows for a
 * run, and pick the socket count and window title from the device. sectorTextAccepted only asks
 * whether strtoul consumes the whole text; sectorValue then parses with strtoll and clamps to int.
 */
#include "programming/DownloadList.h"

#include "link/BoxIdentity.h"
#include "programming/Sockets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace downloadlist {

bool sectorTextAccepted(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QByteArray bytes = text.toUtf8();
    char *end = nullptr;
    std::strtoul(bytes.constData(), &end, 10);
    // An end equal to the start means no digits were found; an end not at NUL means trailing text,
    // so "12a" stops at 'a' and is refused.
    return end != bytes.constData() && *end == '\0';
}

int sectorValue(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    // Numbers past the int range stay past every sector count.
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::vector<DownloadEntry> reorder(const std::vector<DownloadEntry> &rows)
{
    std::vector<DownloadEntry> enabled;
    std::vector<DownloadEntry> disabled;
    for (const DownloadEntry &row : rows)
        (row.enabled ? enabled : disabled).push_back(row);
    // stable_sort keeps rows with equal start sectors in their list order, which becomes their run
    // order.
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const DownloadEntry &a, const DownloadEntry &b) { return a.startSector < b.startSector; });
    enabled.insert(enabled.end(), disabled.begin(), disabled.end());
    return enabled;
}

int socketCountFor(const QString &deviceName)
{
    // Names with this prefix get two sockets; every other device gets kSocketSlots.
    return deviceName.startsWith(QStringLiteral("MINI-ORIOLE")) ? 2 : kSocketSlots;
}

QString windowTitle(const CurrentDevice &device)
{
    return QStringLiteral(" ★ Chip Programmer for [") + device.name + QStringLiteral("]")
           + QStringLiteral(" - Version ") + versionText(device.version);
}

} // namespace downloadlist
