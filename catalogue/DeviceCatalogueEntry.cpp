/*
 * Encodes and decodes the fixed 48-byte catalogue record. The constants below are byte offsets
 * within that record.
 */
#include "catalogue/DeviceCatalogueEntry.h"

#include <QtEndian>

#include <algorithm>

namespace {
constexpr int kNameAt = 2;
constexpr int kSectorSizeAt = 24;
constexpr int kFlashSizeAt = 28;
constexpr int kChipIdAt = 32;
constexpr int kManufIdAt = 34;
constexpr int kDevIdAt = 35;

// UTF-8 bytes of `name`, no more than `limit`, never ending inside a character.
QByteArray cutName(const QString &name, int limit)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) from the first byte that will not be
    // kept. For example, with limit 21 and a two-byte character at bytes 20 and 21, end stops at
    // 20 and keeps 20 bytes.
    int end = limit;
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}
} // namespace

DeviceCatalogueEntry DeviceCatalogueEntry::terminator()
{
    DeviceCatalogueEntry entry;
    entry.number = kTerminatorNumber;
    entry.name = QStringLiteral("Not Registered!");
    return entry;
}

DeviceCatalogueEntry DeviceCatalogueEntry::fromRecord(const char *record)
{
    DeviceCatalogueEntry entry;
    entry.number = qFromLittleEndian<quint16>(record);
    const char *name = record + kNameAt;
    // The name ends at its first zero, or after all 22 bytes when the field holds no zero.
    const QByteArray bytes(name, std::find(name, name + kNameField, '\0') - name);
    entry.name = QString::fromUtf8(bytes);
    // Raw bytes are kept only when decoding them as UTF-8 does not give the same bytes back; for
    // valid UTF-8 storedName stays empty.
    if (entry.name.toUtf8() != bytes)
        entry.storedName = bytes;
    entry.sectorSizeKB = qFromLittleEndian<quint32>(record + kSectorSizeAt);
    entry.flashSizeKB = qFromLittleEndian<quint32>(record + kFlashSizeAt);
    entry.chipId = uint8_t(record[kChipIdAt]);
    entry.interFlashManufId = uint8_t(record[kManufIdAt]);
    entry.interFlashDevId = uint8_t(record[kDevIdAt]);
    return entry;
}

bool DeviceCatalogueEntry::keepsStoredName() const
{
    return !storedName.isEmpty() && QString::fromUtf8(storedName) == name;
}

QByteArray DeviceCatalogueEntry::toRecord() const
{
    // The record starts zero-filled, so the reserved bytes, the padding after the name and the
    // name's terminator are all zero.
    QByteArray record(kRecordSize, '\0');
    char *p = record.data();
    qToLittleEndian<quint16>(number, p);
    // An edited name no longer matches storedName, so it is encoded as UTF-8 and cut to 21 bytes.
    const QByteArray nameBytes = keepsStoredName() ? storedName : cutName(name, kMaxNameBytes);
    std::copy(nameBytes.begin(), nameBytes.end(), p + kNameAt);
    qToLittleEndian<quint32>(sectorSizeKB, p + kSectorSizeAt);
    qToLittleEndian<quint32>(flashSizeKB, p + kFlashSizeAt);
    p[kChipIdAt] = char(chipId);
    p[kManufIdAt] = char(interFlashManufId);
    p[kDevIdAt] = char(interFlashDevId);
    return record;
}
