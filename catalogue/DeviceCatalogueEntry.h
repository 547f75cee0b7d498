#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One device of the catalogue, kept in the catalogue block as a 48-byte little-endian record:
// number u16, name (22 bytes, zero-terminated), sectorSizeKB u32, flashSizeKB u32, chipId u8,
// a reserved zero byte, interFlashManufId u8, interFlashDevId u8, 12 zero bytes.
struct DeviceCatalogueEntry {
    static constexpr int kRecordSize = 48;
    static constexpr int kNameField = 22;
    static constexpr int kMaxNameBytes = kNameField - 1; // room for the terminating zero
    static constexpr uint16_t kTerminatorNumber = 0xFFFF;

    uint16_t number = 0;
    QString name;
    uint32_t sectorSizeKB = 0;
    uint32_t flashSizeKB = 0;
    uint8_t chipId = 0;
    uint8_t interFlashManufId = 0;
    uint8_t interFlashDevId = 0;
    // The name's bytes as the block held them when they aren't UTF-8 (an older catalogue written
    // in the Korean code page): `name` shows them with replacement characters, and while `name`
    // still reads so they are written back unchanged. Empty for every UTF-8 name.
    QByteArray storedName = {};

    // The last record of every catalogue: 0xFFFF, "Not Registered!", everything else zero.
    static DeviceCatalogueEntry terminator();

    // Reads the record at `record`, which must hold kRecordSize bytes. The name ends at its first
    // zero byte or at the end of its field.
    static DeviceCatalogueEntry fromRecord(const char *record);
    // The record's bytes. A name longer than kMaxNameBytes in UTF-8 is cut to the last whole
    // character that fits, so the field always keeps its terminating zero; an unchanged stored
    // name goes back byte for byte.
    QByteArray toRecord() const;

    // True while `name` is what `storedName` reads as.
    bool keepsStoredName() const;

    bool operator==(const DeviceCatalogueEntry &) const = default;
};
