#pragma once

#include "checksum/FileChecksum.h"

#include <QString>

#include <optional>

// What one list row shows for a file besides its number and path.
struct FileRow {
    QString name;
    QString checksum;
};

// Told how far the reading has got; returning false abandons the file.
using ReadProgress = checksum::Progress;

// The file's name and checksum text. A path that can't be read as a file to its end (missing,
// unreadable, a folder, a device or pipe) gives an empty name and FFFFFFFF, the register's start.
FileRow computeFileRow(const QString &path);
// As above, reporting progress; nothing when the progress callback abandoned the file.
std::optional<FileRow> computeFileRow(const QString &path, const ReadProgress &progress);
