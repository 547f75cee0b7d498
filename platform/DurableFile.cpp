/*
 * Saves files so that a power loss leaves either the old contents or the new ones. replaceWhole
 * writes the bytes into a QSaveFile, and commit lets Qt sync and rename it over the target.
 * syncFolderOf then fsyncs the folder that holds it, so the rename itself reaches the disk. A
 * folder that can't be synced is only reported, through qWarning and the optional folderWarning
 * string.
 */
#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace durable {

bool commit(QSaveFile &file, QString *folderWarning)
{
    // A failed commit renamed nothing, so the target is untouched and its folder isn't synced.
    if (!file.commit())
        return false;
    syncFolderOf(file.fileName(), folderWarning);
    return true;
}

WriteResult replaceWhole(const QString &path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions,
                         QString *folderWarning)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::CreateFailed;
    // Each step runs only if the one before it succeeded, and permissions go on before the bytes
    // are written. A QSaveFile that is never committed is discarded when it goes out of scope.
    const bool written = (!permissions || file.setPermissions(*permissions))
                         && file.write(bytes.data(), bytes.size()) == bytes.size() && commit(file, folderWarning);
    return written ? WriteResult::Written : WriteResult::WriteFailed;
}

bool syncFolderOf(const QString &path, QString *folderWarning)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EINVAL from fsync means the file system can't sync folders, which counts as synced.
    const bool synced = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
    // errno is kept before close() can overwrite it, so the warning names the open or fsync
    // failure.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (synced)
        return true;
    const QString warning =
        QStringLiteral("%1 is written, but its folder couldn't be synced (%2): a power loss may still undo it.")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
    qWarning("%s", qPrintable(warning));
    if (folderWarning)
        *folderWarning = warning;
    return false;
}

} // namespace durable
