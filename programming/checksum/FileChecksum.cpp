#include "FileChecksum.h"

#include "Prompter.h"

#include <QFile>
#include <QFileInfo>

#include <libdeflate.h>

#include <vector>

namespace checksum {
namespace {
// Read, not mapped: a mapped file shortened by someone else kills the reader with SIGBUS.
constexpr qint64 kReadBlock = 1 << 20;
} // namespace

uint32_t update(uint32_t reg, const void *data, size_t size)
{
    // libdeflate keeps the register complemented on both ends.
    return ~libdeflate_crc32(~reg, data, size);
}

std::optional<uint32_t> ofFile(const QString &path)
{
    // A pipe or device could block or never end: only regular files have a checksum.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<char> block(kReadBlock);
    uint32_t reg = kInitial;
    for (;;) {
        const qint64 got = file.read(block.data(), kReadBlock);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return reg;
        reg = update(reg, block.data(), size_t(got));
    }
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
