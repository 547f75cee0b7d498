#pragma once

#include "catalogue/CurrentDevice.h"

#include <QString>

#include <cstdint>
#include <optional>

// Flash geometry of the device in bytes.
struct FlashGeometry {
    uint32_t sectorBytes = 0;
    uint32_t flashBytes = 0;
    uint32_t sectorCount = 0;

    static FlashGeometry of(const CurrentDevice &device);
};

// Why a device can't be run at all (a sector size of 0, or a flash smaller than one sector,
// gives no sectors); nothing when it can.
std::optional<QString> deviceRefusal(const CurrentDevice &device);
