#pragma once

#include "checksum/FileChecksum.h"

#include <QString>

#include <optional>

// What one list row shows for a file besides its number and path.
// A record file that can't be read as one shows why in place of its checksum.
struct FileRow {
    QString name;
    QString checksum;
    QString format;
    bool refused = false;
};

// Told how far the reading has got; returning false abandons the file.
using ReadProgress = checksum::Progress;

// The file's name, checksum text and format, the checksum as every program shows it (a HEX or
// S-record file's is that of its image from its lowest address, gaps filled). A path that can't
// be read as a file to its end (missing, unreadable, a folder, a device or pipe, changed while
// read) gives an empty name and FFFFFFFF, the register's start.
FileRow computeFileRow(const QString &path);
// As above, reporting progress; nothing when the progress callback abandoned the file.
std::optional<FileRow> computeFileRow(const QString &path, const ReadProgress &progress);
