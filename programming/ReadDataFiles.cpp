/*
 * Loads a compare file into `data`. A file whose format the firmware reader sees as other than raw
 * binary goes through that reader's loader. A raw binary is size-checked, then read whole into a
 * new buffer, and only moved into `data` once every byte has arrived.
 */
#include "programming/ReadDataFiles.h"

#include "firmware-file/DownloadImage.h"

#include <QFile>
#include <QFileInfo>

#include <new>

CompareLoadResult loadCompareFile(const QString &path, QByteArray &data, QString &refusal)
{
    const QFileInfo info(path);
    // A missing path passes this test and fails later, at loading or opening. So NotRegular is
    // only for a path that exists and is not a regular file.
    if (info.exists() && !info.isFile())
        return CompareLoadResult::NotRegular;
    if (firmware::formatOfFile(path) != firmware::Format::Bin) {
        firmware::Loaded loaded = firmware::load(path);
        switch (loaded.result) {
        case firmware::Loaded::Result::Loaded: data = std::move(loaded.image->bytes); return CompareLoadResult::Loaded;
        case firmware::Loaded::Result::Refused: refusal = loaded.refusal; return CompareLoadResult::Refused;
        case firmware::Loaded::Result::Unreadable: break;
        }
        return CompareLoadResult::ReadFailed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CompareLoadResult::OpenFailed;
    const qint64 size = file.size();
    // Both this limit and the bad_alloc catch below end as ReadFailed with `data` untouched, since
    // `data` is assigned only at the end.
    if (size > kMaxCompareBytes)
        return CompareLoadResult::ReadFailed;
    QByteArray bytes;
    try {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        return CompareLoadResult::ReadFailed;
    }
    // Skipped for an empty file, which loads as an empty array.
    if (size > 0 && file.read(bytes.data(), size) != size)
        return CompareLoadResult::ReadFailed;
    data = bytes;
    return CompareLoadResult::Loaded;
}
