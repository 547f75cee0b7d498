#pragma once

#include "catalogue/ImageHeader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The firmware image file of the selected device, read whole: a 4-byte header (device number,
// version, little-endian) and the body. All of it is what firmware loading writes into the box.
struct DeviceImage {
    static constexpr int kHeaderSize = ImageHeader::kSize;
    // The largest file taken as an image: 16 MB, far beyond the box's own flash (1 MB in the
    // simulated box), whose Flash Erase refuses an image it can't hold. Nothing bigger is read.
    static constexpr qint64 kMaxSize = qint64(16) << 20;

    QString fileName; // with extension, inside the Device folder
    QByteArray bytes;

    uint32_t size() const { return uint32_t(bytes.size()); }
};
