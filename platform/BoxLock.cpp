#include "platform/BoxLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A driver's only box has this lock; a box with a serial has its own.
const char kFileName[] = "Quellink-box.lock";
// A process number and a program name fit many times over; more is not a holder's text.
constexpr int kHolderTextLimit = 256;
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// In a sticky shared folder the kernel refuses an O_CREAT open of another user's file
// (fs.protected_regular), so an existing file is opened without it and a missing one created
// with O_EXCL, writable by every user so that the next holder, whoever it is, can name itself.
// A file this user may not write is still locked through a read-only open.
int openLockFile(const QByteArray &path, bool &writable)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | kOpenFlags);
        writable = fd >= 0;
        if (fd < 0 && errno == EACCES)
            fd = ::open(path.constData(), O_RDONLY | kOpenFlags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
        if (fd >= 0) {
            // The mode asked for is cut by the umask.
            ::fchmod(fd, 0666);
            writable = true;
            return fd;
        }
        // Created by another program meanwhile: opened as an existing file at the next attempt.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// "<pid>\n<program>\n"; written after the lock is taken, so a holder killed before it leaves an
// empty or cut text, which names nobody.
QByteArray holderText()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8()
           + '\n';
}

bool nameHolder(int fd)
{
    const QByteArray text = holderText();
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

bool forgetHolder(int fd)
{
    return ::ftruncate(fd, 0) == 0;
}

QString refusalNaming(int fd)
{
    char bytes[kHolderTextLimit];
    const ssize_t size = ::pread(fd, bytes, sizeof bytes, 0);
    const QList<QByteArray> lines = QByteArray(bytes, std::max<ssize_t>(size, 0)).split('\n');
    bool numbered = false;
    const qint64 pid = lines[0].toLongLong(&numbered);
    const QString program = lines.size() == 3 && lines[2].isEmpty() ? QString::fromUtf8(lines[1]) : QString();
    if (!numbered || pid <= 0 || program.isEmpty()
        || !std::all_of(program.cbegin(), program.cend(), [](QChar c) { return c.isPrint(); }))
        return QStringLiteral("the box is in use by another program");
    return QStringLiteral("the box is in use by %1 (process %2)").arg(program).arg(pid);
}

QString cantLock(const QString &path, const QString &why)
{
    return QStringLiteral("the box can't be locked: %1: %2").arg(QDir::toNativeSeparators(path), why);
}
} // namespace

BoxLock::BoxLock(const QString &folder) : folder_(folder), path_(QDir(folder).filePath(QString::fromLatin1(kFileName)))
{
}

void BoxLock::forBox(const QString &serial)
{
    std::lock_guard guard(mutex_);
    // The serial comes from the driver: encoded, it can only name a file in the lock folder.
    path_ = QDir(folder_).filePath(
        serial.isEmpty() ? QString::fromLatin1(kFileName)
                         : QStringLiteral("Quellink-box-%1.lock")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(serial, QByteArray(), "~"))));
}

bool BoxLock::refusedAsInUse() const
{
    std::lock_guard guard(mutex_);
    return refusedAsInUse_;
}

BoxLock::~BoxLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString BoxLock::sharedFolder()
{
    const QString chosen = qEnvironmentVariable(kFolderVariable);
    if (!chosen.isEmpty())
        return chosen;
    // The same choice for every user, so that all of them meet in one file.
    struct stat folder {};
    constexpr mode_t openToAll = S_IWOTH | S_ISVTX;
    if (::stat("/run/lock", &folder) == 0 && S_ISDIR(folder.st_mode) && (folder.st_mode & openToAll) == openToAll)
        return QStringLiteral("/run/lock");
    return QStringLiteral("/tmp");
}

bool BoxLock::tryAcquire()
{
    std::lock_guard guard(mutex_);
    if (holders_ > 0) {
        ++holders_;
        return true;
    }
    refusedAsInUse_ = false;
    bool writable = false;
    const int fd = openLockFile(QFile::encodeName(path_), writable);
    if (fd < 0) {
        refusal_ = cantLock(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        refusal_ = cantLock(path_, QStringLiteral("not a plain file"));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        refusedAsInUse_ = error == EWOULDBLOCK;
        refusal_ =
            error == EWOULDBLOCK ? refusalNaming(fd) : cantLock(path_, QString::fromLocal8Bit(std::strerror(error)));
        ::close(fd);
        return false;
    }
    if (writable)
        nameHolder(fd);
    fd_ = fd;
    holders_ = 1;
    return true;
}

void BoxLock::release()
{
    std::lock_guard guard(mutex_);
    if (holders_ == 0 || --holders_ > 0)
        return;
    // A free box names nobody; the text goes while the lock still keeps others from writing theirs.
    forgetHolder(fd_);
    ::close(fd_);
    fd_ = -1;
}

bool BoxLock::isHeld() const
{
    std::lock_guard guard(mutex_);
    return holders_ > 0;
}

QString BoxLock::refusal() const
{
    std::lock_guard guard(mutex_);
    return refusal_;
}
