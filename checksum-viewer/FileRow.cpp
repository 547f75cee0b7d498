#include "checksum-viewer/FileRow.h"

#include "checksum/FileChecksum.h"

#include <QFileInfo>

namespace {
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
    // A value over part of a file would pass for the file's checksum: anything short of the whole
    // file (not a regular file, unreadable, shortened meanwhile) gives the unreadable row.
    uint32_t reg = checksum::kInitial;
    switch (checksum::ofFile(path, reg, progress)) {
    case checksum::FileRead::Read: return FileRow{QFileInfo(path).fileName(), checksum::text(reg)};
    case checksum::FileRead::Abandoned: return std::nullopt;
    case checksum::FileRead::Unreadable: break;
    }
    return unreadable();
}
