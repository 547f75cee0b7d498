#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The first bytes of every device firmware image: the device number, then the firmware version,
// little-endian.
struct ImageHeader {
    static constexpr int kSize = 4;

    uint16_t number = 0;
    uint16_t version = 0;

    // The header at the start of `bytes`, which holds at least kSize bytes.
    static ImageHeader from(QByteArrayView bytes);
};
