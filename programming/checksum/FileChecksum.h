#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

class Prompter;

// The checksum of a download file: the register of the reflected CRC-32 (0xEDB88320) started at
// 0xFFFFFFFF and never inverted at the end, i.e. the complement of the common CRC-32.
namespace checksum {

constexpr uint32_t kInitial = 0xFFFFFFFFu;

// Carries the register over further bytes.
uint32_t update(uint32_t reg, const void *data, size_t size);

// The register over the whole file; nothing when it isn't a regular file or can't be opened or
// read.
std::optional<uint32_t> ofFile(const QString &path);

// "%08X": what the download list shows and the engine parses back.
QString text(uint32_t value);

} // namespace checksum

// Replaces `text` with the file's checksum text. A file that can't be opened shows
// "Cannot Open File!" and leaves `text` as it was.
bool fileChecksum(const QString &path, QString &text, Prompter &prompter, const QString &caption);
