/*
 * Turns the outcome of a firmware file checksum into the texts of one viewer row, with separate
 * results for a file that was read, refused or unreadable.
 */
#include "checksum-viewer/FileRow.h"

#include "checksum/FirmwareFileChecksum.h"

#include <QFileInfo>

FileRow computeFileRow(const QString &path)
{
    // Runs the reporting version with an empty progress callback and takes its value directly.
    return *computeFileRow(path, ReadProgress());
}

std::optional<FileRow> computeFileRow(const QString &path, const ReadProgress &progress)
{
    const std::optional<checksum::FirmwareFileSum> sum = checksum::ofFirmwareFile(path, progress);
    // No sum means the progress callback abandoned the file, so no row is made.
    if (!sum)
        return std::nullopt;
    switch (sum->result) {
    case checksum::FirmwareFileSum::Result::Read:
        return FileRow{QFileInfo(path).fileName(), checksum::text(sum->value), firmware::formatName(sum->format),
                       false};
    // A refused file keeps its name, shows the refusal text in the checksum cell, has no format,
    // and is marked refused.
    case checksum::FirmwareFileSum::Result::Refused: return FileRow{QFileInfo(path).fileName(), sum->refusal, {}, true};
    case checksum::FirmwareFileSum::Result::Unreadable: break;
    }
    // Anything short of the whole file gives the unreadable row: an empty name and the
    // register's start value.
    return FileRow{QString(), checksum::text(checksum::kInitial), QString(), false};
}
