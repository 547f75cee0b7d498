#pragma once

#include "catalogue/DeviceCatalogue.h"
#include "shell/ImageContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One line of All Device Information: an image of the Device folder and what the catalogue
// says about its device.
struct DeviceInformationRow {
    QString deviceName;
    uint16_t number = 0;
    uint16_t version = 0;
    uint32_t sectorSizeKB = 0;
    uint32_t flashSizeKB = 0;
    QString fileName;
};

// Reads up to the first 8 bytes of the Device folder's file `fileName` into `header`. A file
// that can't be opened, or whose 4-byte device header can't be read whole, is reported and fails.
bool readImageHeader(const ImageContext &context, const QString &fileName, QByteArray &header);

// A row for every image, in list order. An image whose header can't be read still gets its row:
// its file name, "Not Registered!" and zero values.
QList<DeviceInformationRow> collectDeviceInformation(const ImageContext &context, const QStringList &images,
                                                     const DeviceCatalogue &catalogue);

// The six texts a row shows: name, "0x%04X", "%x.%02x", "%d", "%d", file name.
QStringList deviceInformationTexts(const DeviceInformationRow &row);
