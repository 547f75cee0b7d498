#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace durable {

bool commit(QSaveFile &file)
{
    return file.commit() && syncFolderOf(file.fileName());
}

WriteResult replaceWhole(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::CreateFailed;
    const bool written = (!permissions || file.setPermissions(*permissions))
                         && file.write(bytes.data(), bytes.size()) == bytes.size() && commit(file);
    return written ? WriteResult::Written : WriteResult::WriteFailed;
}

bool syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

} // namespace durable
