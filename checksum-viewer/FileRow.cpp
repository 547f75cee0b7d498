#include "checksum-viewer/FileRow.h"

#include "checksum/FileChecksum.h"

#include "firmware-file/FirmwareImage.h"

#include <QFileInfo>

namespace {
FileRow unreadable()
{
    return FileRow{QString(), checksum::text(checksum::kInitial), QString(), false};
}

FileRow recordFileRow(const QString &path)
{
    const firmware::Loaded loaded = firmware::load(path);
    const QString name = QFileInfo(path).fileName();
    switch (loaded.result) {
    case firmware::Loaded::Result::Loaded: {
        const QByteArray &bytes = loaded.image->bytes;
        return FileRow{name,
                       checksum::text(checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size()))),
                       firmware::formatName(loaded.image->format), false};
    }
    case firmware::Loaded::Result::Refused: return FileRow{name, loaded.refusal, QString(), true};
    case firmware::Loaded::Result::Unreadable: break;
    }
    return unreadable();
}

} // namespace

FileRow computeFileRow(const QString &path)
{
    return *computeFileRow(path, ReadProgress());
}

std::optional<FileRow> computeFileRow(const QString &path, const ReadProgress &progress)
{
    // Record files are read whole; everything else streams as a binary.
    if (firmware::formatOfFile(path) != firmware::Format::Bin)
        return recordFileRow(path);
    // A value over part of a file would pass for the file's checksum: anything short of the whole
    // file (not a regular file, unreadable, shortened meanwhile) gives the unreadable row.
    uint32_t reg = checksum::kInitial;
    switch (checksum::ofFile(path, reg, progress)) {
    case checksum::FileRead::Read:
        return FileRow{QFileInfo(path).fileName(), checksum::text(reg), firmware::formatName(firmware::Format::Bin),
                       false};
    case checksum::FileRead::Abandoned: return std::nullopt;
    case checksum::FileRead::Unreadable: break;
    }
    return unreadable();
}
