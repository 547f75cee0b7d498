#include "records/RecordBook.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(const QString &path, int error)
{
    return QStringLiteral("Cannot write the run record to %1: %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

// A line cut short by a power loss would swallow the next one: it is ended first. The file is
// open for reading too, to look at its last byte.
bool endsWithNewline(int fd, off_t size)
{
    char last = '\n';
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}
} // namespace

RecordBook::RecordBook(QString folder) : folder_(std::move(folder)) {}

QString RecordBook::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/records");
}

QString RecordBook::fileOf(QDate day) const
{
    return folder_ + QLatin1Char('/') + day.toString(Qt::ISODate) + QStringLiteral(".jsonl");
}

std::optional<QString> RecordBook::append(const RunRecord &record) const
{
    const QString path = fileOf(record.start.date());
    if (!QDir().mkpath(folder_))
        return QStringLiteral("Cannot create the run records folder %1").arg(QDir::toNativeSeparators(folder_));
    const bool created = !QFileInfo::exists(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError(path, errno);
    struct stat before {};
    QByteArray line = record.toLine();
    int error = ::fstat(fd, &before) == 0 ? 0 : errno;
    if (!error && !endsWithNewline(fd, before.st_size))
        line.prepend('\n');
    // One write, so a killed program leaves the line whole or absent.
    if (!error) {
        const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
        if (written != ssize_t(line.size())) {
            error = written < 0 ? errno : ENOSPC;
            // No half line stays behind for the next record to run into.
            if (written > 0 && ::ftruncate(fd, before.st_size) != 0)
                error = errno;
        }
    }
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    ::close(fd);
    if (error)
        return systemError(path, error);
    if (created && !durable::syncFolderOf(path))
        return systemError(folder_, EIO);
    return std::nullopt;
}
