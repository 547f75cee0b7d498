#pragma once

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

// Places each file read from its own addresses at the sector holding its lowest address, its size
// counted from that sector's start, so that it covers the sectors a download erases for it.
void placeByAddress(std::vector<FileTarget> &targets, uint32_t sectorBytes);

// Checks files laid out in units of `unitBytes` (a flash's sectors, a NAND's blocks): each
// starts inside the `units`, ends inside them and after the one before it (in start order).
std::optional<QString> layoutRefusal(const std::vector<FileTarget> &targets, int64_t unitBytes, int64_t units,
                                     const char *unit);
