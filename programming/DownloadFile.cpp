/*
 * Turns a download file on disk into a DownloadFileRead. readDownloadFile sends binaries to
 * binaryFile, which reads raw bytes capped one byte past the flash size, and every other format to
 * readRecordFile, which parses it through firmware::load. Both fill the same DownloadFile with
 * path, bytes and a checksum of exactly the bytes kept. A run later programs and verifies those
 * bytes. A failure leaves the default Unreadable result unless a more specific one is set.
 */
#include "programming/DownloadFile.h"

#include "checksum/FileChecksum.h"
#include "firmware-file/DownloadImage.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
uint32_t fileBytesChecksum(const QByteArray &bytes)
{
    // Starts from checksum::kInitial on each call, so the value depends only on these bytes and
    // never on an earlier file.
    return checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size()));
}

DownloadFileRead binaryFile(const QString &path, uint32_t flashBytes)
{
    DownloadFileRead read;
    QFile file(path);
    // A pipe or device could block the run for good; only regular files are read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return read;
    // One byte past the flash tells a file too large without reading all of it.
    QByteArray bytes = file.read(qint64(flashBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return read;
    // A read capped at flashBytes + 1 is longer than flashBytes only when the file is larger: for
    // a 65536-byte flash, 65537 bytes read means TooLarge.
    if (bytes.size() > qsizetype(flashBytes)) {
        read.result = DownloadFileRead::Result::TooLarge;
        // file.size() gives the full length on disk; the max keeps at least the count actually
        // read if the reported size is smaller.
        read.fileSize = std::max<qint64>(file.size(), bytes.size());
        return read;
    }
    read.result = DownloadFileRead::Result::Read;
    read.file.path = path;
    read.file.bytes = std::move(bytes);
    read.file.checksum = fileBytesChecksum(read.file.bytes);
    return read;
}
} // namespace

DownloadFileRead readRecordFile(const QString &path)
{
    firmware::Loaded loaded = firmware::load(path);
    DownloadFileRead read;
    switch (loaded.result) {
    case firmware::Loaded::Result::Loaded: break;
    case firmware::Loaded::Result::Refused:
        read.result = DownloadFileRead::Result::Refused;
        read.refusal = loaded.refusal;
        return read;
    // Unreadable needs no assignment, since it is the default result.
    case firmware::Loaded::Result::Unreadable: return read;
    }
    read.result = DownloadFileRead::Result::Read;
    read.file.path = path;
    // The address is the file's lowest data address, not a sector start; placedByFile lets
    // recordFilePlace place it by that address instead of by a given sector.
    read.file.placedByFile = true;
    read.file.address = loaded.image->base;
    read.file.bytes = std::move(loaded.image->bytes);
    read.file.checksum = fileBytesChecksum(read.file.bytes);
    return read;
}

DownloadFileRead readDownloadFile(const QString &path, uint32_t flashBytes)
{
    return firmware::formatOfFile(path) == firmware::Format::Bin ? binaryFile(path, flashBytes) : readRecordFile(path);
}
