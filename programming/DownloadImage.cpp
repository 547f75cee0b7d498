/*
 * Loads a record file and lowers its base to its sector's start by prepending 0xFF bytes: base
 * 0x1010 with 4096-byte sectors gets 16 bytes.
 */
#include "programming/DownloadImage.h"

firmware::Loaded loadSectorAligned(const QString &path, uint32_t sectorBytes)
{
    firmware::Loaded loaded = firmware::load(path);
    if (!loaded.image || sectorBytes == 0)
        return loaded;
    firmware::Image &image = *loaded.image;
    const uint32_t pad = image.base % sectorBytes;
    if (pad) {
        image.bytes.prepend(QByteArray(qsizetype(pad), char(0xFF)));
        image.base -= pad;
    }
    return loaded;
}
