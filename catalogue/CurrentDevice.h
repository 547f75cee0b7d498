#pragma once

#include <QString>

#include <cstdint>

// What the main window knows of the selected device: the image header and its catalogue entry.
struct CurrentDevice {
    uint16_t number = 0;
    uint16_t version = 0;
    QString name;
    uint32_t sectorSizeKB = 0;
    uint32_t flashSizeKB = 0;
    uint8_t chipId = 0;
    uint8_t interFlashManufId = 0;
    uint8_t interFlashDevId = 0;

    bool isNand() const { return name.endsWith(QStringLiteral("NAND")); }
};
