#include "records/RecordBook.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

bool cutBackTo(int fd, off_t start)
{
    return start >= 0 && ::ftruncate(fd, start) == 0;
}

int lockAgainstOtherAppenders(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}
} // namespace

RecordBook::RecordBook(QString folder) : folder_(std::move(folder)) {}

QString RecordBook::defaultFolder()
{
    return folderIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString RecordBook::folderIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/records");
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
    // Other programs append to the same day: while this one looks at the end, writes and maybe
    // cuts back, none of them does.
    int error = lockAgainstOtherAppenders(fd);
    struct stat before {};
    QByteArray line = record.toLine();
    if (!error && ::fstat(fd, &before) != 0)
        error = errno;
    if (!error && !endsWithNewline(fd, before.st_size))
        line.prepend('\n');
    // One write, so a killed program leaves the line whole or absent.
    if (!error) {
        const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
        if (written != ssize_t(line.size())) {
            error = written < 0 ? errno : ENOSPC;
            // No half line stays behind for the next record to run into. Only this append's own
            // bytes go: they start where the write left the file's offset, less what it wrote.
            if (written > 0 && !cutBackTo(fd, ::lseek(fd, 0, SEEK_CUR) - written))
                error = errno;
        }
    }
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    // Closing lets the other appenders in.
    ::close(fd);
    if (error)
        return systemError(path, error);
    // The record is on disk: a new day file's folder that can't be synced is only warned of.
    if (created)
        durable::syncFolderOf(path);
    return std::nullopt;
}
