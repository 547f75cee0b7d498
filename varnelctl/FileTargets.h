#pragma once

#include "programming/FilePlacement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// A file of the command line and the sector or block it starts at: "FILE[@NUMBER]". A HEX or
// S-record file counts the bytes of its image, and `address` holds its lowest address.
struct FileTarget {
    QString path;
    int start = 0;
    qint64 size = 0;
    std::optional<uint32_t> address;
};

// How the files' start is given.
enum class FileStart {
    Optional, // FILE[@SECTOR]: 0 without one; a HEX or S-record file is placed by its addresses
    Required, // FILE@BLOCK for every file, whatever its format
};

// Reads "FILE[@NUMBER]" arguments (the number after the last '@' of the name) and checks that
// each file is a regular, non-empty file, and that a HEX or S-record file reads whole. The
// refusal's text when one isn't: a bad record's is the reader's "file:line" message.
std::optional<QString> readFileTargets(const QStringList &arguments, FileStart start, std::vector<FileTarget> &targets);

// Where each file lies in units of `unitBytes`: with FileStart::Optional a HEX or S-record file
// by its own addresses, every other file from its start.
std::vector<FilePlace> placesOf(const std::vector<FileTarget> &targets, FileStart start, uint64_t unitBytes);
