#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class Prompter;

// The checksum of a download file: the register of the reflected CRC-32 (0xEDB88320) started at
// 0xFFFFFFFF and never inverted at the end, i.e. the complement of the common CRC-32.
namespace checksum {

constexpr uint32_t kInitial = 0xFFFFFFFFu;

// Carries the register over further bytes.
uint32_t update(uint32_t reg, const void *data, size_t size);

// Told how far the reading has got; returning false abandons the file.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class FileRead { Read, Abandoned, Unreadable };

// The register over the whole file into `reg`, read in blocks. Unreadable: not a regular file,
// can't be opened, a read failed, or the file ended elsewhere than its size when it was opened.
FileRead ofFile(const QString &path, uint32_t &reg, const Progress &progress);
// The register over the whole file; nothing when it is unreadable.
std::optional<uint32_t> ofFile(const QString &path);

// "%08X": what the download list shows and the engine parses back.
QString text(uint32_t value);

} // namespace checksum

// Replaces `text` with the file's checksum text, as every program shows it (a HEX or S-record
// file's is its image's: checksum/FirmwareFileChecksum.h). A file that can't be opened shows
// "Cannot Open File!", a refused record file why; either leaves `text` as it was.
bool fileChecksum(const QString &path, QString &text, Prompter &prompter, const QString &caption);
