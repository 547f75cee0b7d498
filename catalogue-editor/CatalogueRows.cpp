/*
 * Converts between catalogue entries and the editor's text rows. cellTexts formats an entry,
 * shownEntries hides the terminator, and collectRows parses edited rows back into entries. Parsing
 * stops at the first empty name and refuses the whole list at the first bad name length or size,
 * so no partial list is returned.
 */
#include "catalogue-editor/CatalogueRows.h"

#include "catalogue-editor/CellReading.h"

#include <algorithm>

namespace CatalogueRows {

QStringList columnTitles()
{
    return {QStringLiteral("Device No."),
            QStringLiteral("Device Name"),
            QStringLiteral("Info1(Sector Size[KB])"),
            QStringLiteral("Info2(Flash Size[KB])"),
            QStringLiteral("Info3(Chip ID)"),
            QStringLiteral("Info4(InterFlash Manuf-ID)"),
            QStringLiteral("Info4(InterFlash Dev-ID)")};
}

QList<int> widthShares()
{
    // One share per column in Column order: 4+6+8+8+6+9+9 = 50.
    return {4, 6, 8, 8, 6, 9, 9};
}

QStringList cellTexts(const DeviceCatalogueEntry &entry)
{
    // Sizes print as signed, so a stored 0xFFFFFFFF shows as -1, and readDecimalCell reads "-1"
    // back as the same bits.
    return {QString::asprintf("0x%04X", entry.number),
            entry.name,
            QString::asprintf("%d", int32_t(entry.sectorSizeKB)),
            QString::asprintf("%d", int32_t(entry.flashSizeKB)),
            QString::asprintf("0x%02X", entry.chipId),
            QString::asprintf("0x%02X", entry.interFlashManufId),
            QString::asprintf("0x%02X", entry.interFlashDevId)};
}

QList<DeviceCatalogueEntry> shownEntries(const QList<DeviceCatalogueEntry> &blockEntries)
{
    // A one-record block shows as an empty list.
    return blockEntries.isEmpty() ? blockEntries : blockEntries.first(blockEntries.size() - 1);
}

Collected collectRows(const QList<QStringList> &rows, const QList<QByteArray> &storedNames)
{
    Collected collected;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        // value() gives an empty string for a missing cell, so a short row ends the list like an
        // empty name.
        const QString name = cells.value(DeviceName);
        if (name.isEmpty())
            break;
        const int rowNumber = int(i + 1);
        DeviceCatalogueEntry entry;
        entry.name = name;
        // value() gives empty bytes for rows beyond storedNames, such as new rows.
        entry.storedName = storedNames.value(i);
        const qsizetype nameBytes = name.toUtf8().size();
        // Only a name that no longer matches its stored bytes is held to kMaxNameBytes in UTF-8.
        if (!entry.keepsStoredName() && nameBytes > DeviceCatalogueEntry::kMaxNameBytes) {
            return {{},
                    QStringLiteral("Row %1: the Device Name \"%2\" is %3 bytes long; at most %4 bytes fit.\r\n"
                                   "Nothing was written.")
                        .arg(rowNumber)
                        .arg(name)
                        .arg(nameBytes)
                        .arg(DeviceCatalogueEntry::kMaxNameBytes)};
        }
        const std::optional<uint32_t> sector = readDecimalCell(cells.value(SectorSize));
        const std::optional<uint32_t> flash = readDecimalCell(cells.value(FlashSize));
        if (!sector || !flash) {
            // Names the sector column when it failed, otherwise the flash column.
            const QString title = columnTitles()[sector ? FlashSize : SectorSize];
            return {{},
                    QStringLiteral("Row %1: %2 \"%3\" is outside the 32-bit range.\r\nNothing was written.")
                        .arg(rowNumber)
                        .arg(title, cells.value(sector ? FlashSize : SectorSize))};
        }
        // A changed name drops the stored bytes, so the entry carries only the new name.
        if (!entry.keepsStoredName())
            entry.storedName.clear();
        // Hex cells are cut to the field width: 0x12345 becomes number 0x2345, and 0x1FF becomes
        // chip id 0xFF.
        entry.number = uint16_t(readHexCell(cells.value(DeviceNo)));
        entry.sectorSizeKB = *sector;
        entry.flashSizeKB = *flash;
        entry.chipId = uint8_t(readHexCell(cells.value(ChipId)));
        entry.interFlashManufId = uint8_t(readHexCell(cells.value(ManufId)));
        entry.interFlashDevId = uint8_t(readHexCell(cells.value(DevId)));
        collected.entries.append(entry);
    }
    std::stable_sort(collected.entries.begin(), collected.entries.end(),
                     [](const DeviceCatalogueEntry &a, const DeviceCatalogueEntry &b) { return a.number < b.number; });
    return collected;
}

} // namespace CatalogueRows
