/*
 * Derives byte sizes from the device's KB figures and refuses a device with no whole sector. A 256
 * KB flash with 16 KB sectors gives 16 sectors, and any remainder smaller than a sector is not
 * counted.
 */
#include "programming/FlashGeometry.h"

FlashGeometry FlashGeometry::of(const CurrentDevice &device)
{
    FlashGeometry g;
    g.sectorBytes = device.sectorSizeKB * 1024u;
    g.flashBytes = device.flashSizeKB * 1024u;
    // A zero sector size gives zero sectors instead of a division by zero.
    g.sectorCount = g.sectorBytes ? g.flashBytes / g.sectorBytes : 0;
    return g;
}

std::optional<QString> deviceRefusal(const CurrentDevice &device)
{
    const FlashGeometry geometry = FlashGeometry::of(device);
    if (geometry.sectorBytes == 0)
        return QStringLiteral("Sector Size of [%1] is 0!\r\n\r\nCheck the Device Information!").arg(device.name);
    if (geometry.sectorCount == 0)
        return QStringLiteral("Flash Size of [%1] (%2[KB]) is smaller than one sector (%3[KB])!\r\n\r\n"
                              "Check the Device Information!")
            .arg(device.name)
            .arg(device.flashSizeKB)
            .arg(device.sectorSizeKB);
    return std::nullopt;
}
