#include "checksum/FileChecksum.h"

#include "platform/MappedFileRead.h"
#include "platform/Prompter.h"

#include <libdeflate.h>

namespace checksum {
namespace {
struct Reading {
    uint32_t reg = kInitial;
    const Progress *progress = nullptr;
};

bool takeWindow(const unsigned char *bytes, size_t size, qint64 done, qint64 total, void *context)
{
    auto *reading = static_cast<Reading *>(context);
    reading->reg = update(reading->reg, bytes, size);
    return !*reading->progress || (*reading->progress)(done, total);
}
} // namespace

uint32_t update(uint32_t reg, const void *data, size_t size)
{
    // libdeflate keeps the register complemented on both ends.
    return ~libdeflate_crc32(~reg, data, size);
}

FileRead ofFile(const QString &path, uint32_t &reg, const Progress &progress)
{
    Reading reading{kInitial, &progress};
    switch (mappedfile::read(path, takeWindow, &reading)) {
    case mappedfile::Result::Done: reg = reading.reg; return FileRead::Read;
    case mappedfile::Result::Stopped: return FileRead::Abandoned;
    case mappedfile::Result::Failed: break;
    }
    return FileRead::Unreadable;
}

std::optional<uint32_t> ofFile(const QString &path)
{
    uint32_t reg = kInitial;
    if (ofFile(path, reg, Progress()) != FileRead::Read)
        return std::nullopt;
    return reg;
}

QString text(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace checksum

bool fileChecksum(const QString &path, QString &text, Prompter &prompter, const QString &caption)
{
    const auto value = checksum::ofFile(path);
    if (!value) {
        prompter.message(QStringLiteral("Cannot Open File!"), caption);
        return false;
    }
    text = checksum::text(*value);
    return true;
}
