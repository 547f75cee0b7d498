/*
 * Keeps each mark as a small file named by the day's ISO date, in a folder under shipped/ named by
 * the first 16 hex digits of the target's SHA-256, so each database has marks of its own. set
 * replaces the file whole, and Hold takes an exclusive flock on the folder's lock file, waiting
 * for any other holder and waiting again when a signal interrupts it.
 */
#include "records/ShippingMarks.h"

#include "platform/DurableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ShippingMarks::ShippingMarks(const QString &recordsFolder, const QString &target)
    : folder_(
        recordsFolder + QStringLiteral("/shipped/")
        + QString::fromLatin1(QCryptographicHash::hash(target.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)))
{
}

qint64 ShippingMarks::of(QDate day) const
{
    QFile file(folder_ + QLatin1Char('/') + day.toString(Qt::ISODate));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 shipped = file.read(32).trimmed().toLongLong(&ok);
    // A missing, unreadable or non-positive mark reads as 0, so the whole day ships again.
    return ok && shipped > 0 ? shipped : 0;
}

bool ShippingMarks::set(QDate day, qint64 shipped) const
{
    // The folder is made by the Hold that setting a mark goes with.
    return durable::replaceWhole(folder_ + QLatin1Char('/') + day.toString(Qt::ISODate),
                                 QByteArray::number(shipped) + '\n')
           == durable::WriteResult::Written;
}

ShippingMarks::Hold::Hold(const ShippingMarks &marks)
{
    QDir().mkpath(marks.folder_);
    fd_ = ::open(QFile::encodeName(marks.folder_ + QStringLiteral("/lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0644);
    // Without the lock two programs may ship the same lines: the database keeps them once.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
}

ShippingMarks::Hold::~Hold()
{
    if (fd_ >= 0)
        ::close(fd_);
}
