/*
 * Computes the checksum that a download file shows, picking a path by its format. A binary is
 * streamed through ofFile, and a record file is loaded into an image whose bytes are then run
 * through the same CRC register.
 */
#include "checksum/FirmwareFileChecksum.h"

namespace checksum {

// Returns nothing only when progress abandons the reading; every other outcome sits in `result`.
std::optional<FirmwareFileSum> ofFirmwareFile(const QString &path, const Progress &progress)
{
    FirmwareFileSum sum;
    sum.format = firmware::formatOfFile(path);
    if (sum.format == firmware::Format::Bin) {
        // Streamed: a binary of any size is never held in memory.
        switch (ofFile(path, sum.value, progress)) {
        case FileRead::Read: sum.result = FirmwareFileSum::Result::Read; break;
        // Only progress can abandon the read, so this is the only case that yields no sum.
        case FileRead::Abandoned: return std::nullopt;
        // Leaves the default Unreadable result in place, with `value` still kInitial.
        case FileRead::Unreadable: break;
        }
        return sum;
    }
    const std::optional<firmware::Loaded> loaded = firmware::loadRecordFile(path, sum.format, progress);
    if (!loaded)
        return std::nullopt;
    switch (loaded->result) {
    case firmware::Loaded::Result::Loaded:
        sum.result = FirmwareFileSum::Result::Read;
        sum.value = ofImage(*loaded->image);
        break;
    case firmware::Loaded::Result::Refused:
        sum.result = FirmwareFileSum::Result::Refused;
        sum.refusal = loaded->refusal;
        break;
    // Unreadable is already the default, so nothing needs setting here.
    case firmware::Loaded::Result::Unreadable: break;
    }
    return sum;
}

FirmwareFileSum ofFirmwareFile(const QString &path)
{
    // With an empty Progress nothing can abandon the read, so the optional always holds a value.
    return *ofFirmwareFile(path, Progress());
}

uint32_t ofImage(const firmware::Image &image)
{
    // The register starts from kInitial, so a binary loaded as an image gives the same value that
    // ofFile gives over its bytes.
    return update(kInitial, image.bytes.constData(), size_t(image.bytes.size()));
}

} // namespace checksum
