#include "FileChecksum.h"

#include "Prompter.h"

#include <QFile>

#include <libdeflate.h>

#include <algorithm>
#include <vector>

namespace checksum {
namespace {
// Mapped a window at a time so a file of any size needs no more address space than this.
constexpr qint64 kMapWindow = qint64(1) << 30;
constexpr qint64 kReadBlock = 1 << 20;

std::optional<uint32_t> streamed(QFile &file)
{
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

std::optional<uint32_t> mapped(QFile &file, qint64 size)
{
    uint32_t reg = kInitial;
    for (qint64 offset = 0; offset < size; offset += kMapWindow) {
        const qint64 length = std::min(kMapWindow, size - offset);
        uchar *bytes = file.map(offset, length);
        if (!bytes)
            return std::nullopt;
        reg = update(reg, bytes, size_t(length));
        file.unmap(bytes);
    }
    return reg;
}
} // namespace

uint32_t update(uint32_t reg, const void *data, size_t size)
{
    // libdeflate keeps the register complemented on both ends.
    return ~libdeflate_crc32(~reg, data, size);
}

std::optional<uint32_t> ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A regular file is read through a mapping (no copy); anything else, or a file whose
    // size the system doesn't report, is streamed to its end.
    const qint64 size = file.size();
    if (size > 0 && !file.isSequential()) {
        if (auto reg = mapped(file, size))
            return reg;
        file.seek(0);
    }
    return streamed(file);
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
