#pragma once

#include "catalogue/DeviceCatalogueEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// The editor's list holds text only: one row of seven cells per catalogue entry.
namespace CatalogueRows {
constexpr int kColumns = 7;
constexpr int kBlankRows = 5; // always at the end of the list, for new entries
enum Column { DeviceNo, DeviceName, SectorSize, FlashSize, ChipId, ManufId, DevId };

QStringList columnTitles();
// Column width shares out of 50.
QList<int> widthShares();

// The seven cell texts of an entry: "0x%04X", the name, "%d", "%d", "0x%02X" three times.
QStringList cellTexts(const DeviceCatalogueEntry &entry);

// What a catalogue block shows: every record but the last, which is taken as the terminator.
QList<DeviceCatalogueEntry> shownEntries(const QList<DeviceCatalogueEntry> &blockEntries);

struct Collected {
    QList<DeviceCatalogueEntry> entries; // sorted by number
    QString refusal;                     // set when a row can't be written; entries are then empty
};

// Reads the rows from the top until the first one with an empty Device Name and sorts what was
// read by number (rows with equal numbers keep their order). A name of more than 21 UTF-8 bytes
// or a size that 32 bits can't hold refuses the whole list, naming the row. `storedNames` holds,
// by row, the stored name bytes the row was shown from (see DeviceCatalogueEntry::storedName): a
// row whose name still reads as them keeps them, whatever their length in UTF-8.
Collected collectRows(const QList<QStringList> &rows, const QList<QByteArray> &storedNames = {});
} // namespace CatalogueRows
