#include "programming/ReadDataFiles.h"

#include <QFile>
#include <QFileInfo>

#include <new>

CompareLoadResult loadCompareFile(const QString &path, QByteArray &data)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return CompareLoadResult::NotRegular;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CompareLoadResult::OpenFailed;
    const qint64 size = file.size();
    if (size > kMaxCompareBytes)
        return CompareLoadResult::ReadFailed;
    QByteArray bytes;
    try {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        return CompareLoadResult::ReadFailed;
    }
    if (size > 0 && file.read(bytes.data(), size) != size)
        return CompareLoadResult::ReadFailed;
    data = bytes;
    return CompareLoadResult::Loaded;
}
