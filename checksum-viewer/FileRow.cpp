#include "FileRow.h"

#include "FileChecksum.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {
constexpr qint64 kReadBlock = 1 << 20;

FileRow unreadable()
{
    return FileRow{QString(), checksum::text(checksum::kInitial)};
}
} // namespace

FileRow computeFileRow(const QString &path)
{
    return *computeFileRow(path, ReadProgress());
}

std::optional<FileRow> computeFileRow(const QString &path, const ReadProgress &progress)
{
    // Only regular files are read: a device or pipe could block or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return unreadable();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    const qint64 total = file.size();
    std::vector<char> block(kReadBlock);
    uint32_t reg = checksum::kInitial;
    qint64 done = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), kReadBlock);
        // A value over part of a file would pass for the file's checksum.
        if (got < 0)
            return unreadable();
        if (got == 0)
            break;
        reg = checksum::update(reg, block.data(), size_t(got));
        done += got;
        if (progress && !progress(done, total))
            return std::nullopt;
    }
    return FileRow{info.fileName(), checksum::text(reg)};
}
