#include "checksum/FileChecksum.h"

#include "checksum/FirmwareFileChecksum.h"

#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>

#include <libdeflate.h>

#include <memory>

namespace checksum {
namespace {
// Small enough that the CRC finds each block still in the cache after the copy out of the
// kernel's, large enough to keep the calls few.
constexpr qint64 kBlock = qint64(256) << 10;
} // namespace

uint32_t update(uint32_t reg, const void *data, size_t size)
{
    // libdeflate keeps the register complemented on both ends.
    return ~libdeflate_crc32(~reg, data, size);
}

FileRead ofFile(const QString &path, uint32_t &reg, const Progress &progress)
{
    // A pipe or device could block or never end.
    if (!QFileInfo(path).isFile())
        return FileRead::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FileRead::Unreadable;
    const qint64 size = file.size();
    const auto block = std::make_unique_for_overwrite<char[]>(size_t(kBlock));
    uint32_t value = kInitial;
    qint64 done = 0;
    for (;;) {
        const qint64 got = file.read(block.get(), kBlock);
        if (got < 0)
            return FileRead::Unreadable;
        if (got == 0)
            break;
        value = update(value, block.get(), size_t(got));
        done += got;
        if (progress && !progress(done, std::max(size, done)))
            return FileRead::Abandoned;
    }
    // A file that reports no size may still have content (/proc, /sys); any other file that ends
    // elsewhere than its size changed while it was read, and a value over part of it would pass
    // for its checksum.
    if (size != 0 && done != size)
        return FileRead::Unreadable;
    reg = value;
    return FileRead::Read;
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
    const checksum::FirmwareFileSum sum = checksum::ofFirmwareFile(path);
    switch (sum.result) {
    case checksum::FirmwareFileSum::Result::Read: text = checksum::text(sum.value); return true;
    case checksum::FirmwareFileSum::Result::Refused:
        prompter.message(QStringLiteral("Download File is refused!\r\n\r\n") + sum.refusal, caption);
        return false;
    case checksum::FirmwareFileSum::Result::Unreadable: break;
    }
    prompter.message(QStringLiteral("Cannot Open File!"), caption);
    return false;
}
