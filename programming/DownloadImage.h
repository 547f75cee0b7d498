#pragma once

#include "firmware-file/FirmwareImage.h"

#include <QString>

#include <cstdint>

// A HEX or S-record file as a download programs it: from the start of the sector that holds its
// lowest address, the bytes before that address padded with 0xFF (erased flash, so writing them
// changes nothing). Its image's base is that sector's start address.
firmware::Loaded loadSectorAligned(const QString &path, uint32_t sectorBytes);

// The start sector of an aligned image.
inline int startSectorOf(const firmware::Image &image, uint32_t sectorBytes)
{
    return sectorBytes ? int(image.base / sectorBytes) : 0;
}
