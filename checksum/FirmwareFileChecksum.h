#pragma once

#include "checksum/FileChecksum.h"
#include "firmware-file/DownloadImage.h"

#include <QString>

#include <cstdint>
#include <optional>

// The one checksum every program shows for a download file (the download list, Tallwick, the
// chips' verify and the run records): a binary's is that of the whole file; a HEX or S-record
// file's is that of its image from its lowest address to its highest, gaps filled with 0xFF.
namespace checksum {

struct FirmwareFileSum {
    enum class Result { Read, Unreadable, Refused };
    Result result = Result::Unreadable;
    firmware::Format format = firmware::Format::Bin;
    uint32_t value = kInitial;
    // "<file>:<line>: <why>" for a refused HEX or S-record file.
    QString refusal;
};

// Reads the file as its name's format says; nothing when progress abandoned it. Unreadable: not
// a regular file, can't be opened, or changed while it was read.
std::optional<FirmwareFileSum> ofFirmwareFile(const QString &path, const Progress &progress);
FirmwareFileSum ofFirmwareFile(const QString &path);

// The same value for a file already read: the register over its image's bytes.
uint32_t ofImage(const firmware::Image &image);

} // namespace checksum
