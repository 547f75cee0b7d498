#pragma once

#include "catalogue/CurrentDevice.h"
#include "firmware-file/DownloadImage.h"

#include <QString>

#include <vector>

// One row of the download list as the reordering sees it.
struct DownloadEntry {
    bool enabled = true;
    int startSector = 0;
    QString name;
    QString checksum;
    QString path;
    // A HEX or S-record file places its data itself: its start sector follows from its lowest
    // address and is not the operator's to edit.
    firmware::Format format = firmware::Format::Bin;

    bool placedByFile() const { return format != firmware::Format::Bin; }
};

namespace downloadlist {

// A start sector text is taken when a base-10 unsigned conversion (optional leading blanks and
// sign, then digits) consumes all of it; an empty text is taken too.
bool sectorTextAccepted(const QString &text);
// The start sector of a text: its leading decimal number, 0 when there is none.
int sectorValue(const QString &text);

// Enabled rows first, stably sorted by start sector, then the disabled rows in their order.
std::vector<DownloadEntry> reorder(const std::vector<DownloadEntry> &rows);

// MASTER and PACK-1 only for the MINI-ORIOLE boards, all seven sockets otherwise.
int socketCountFor(const QString &deviceName);

QString windowTitle(const CurrentDevice &device);

} // namespace downloadlist
