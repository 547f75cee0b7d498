#include "platform/BoxLock.h"

#include <QDir>

BoxLock::BoxLock(const QString &folder) : lock_(QDir(folder).filePath(QStringLiteral("Quellink-box.lock")))
{
    // A holder that died leaves a lock whose process is gone, which is taken over; a live one is
    // never taken however long it holds the box.
    lock_.setStaleLockTime(0);
}

bool BoxLock::tryLock()
{
    if (lock_.isLocked())
        return true;
    if (lock_.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock_.error() == QLockFile::LockFailedError && lock_.getLockInfo(&pid, &host, &program))
        refusal_ = QStringLiteral("the box is in use by %1 (process %2)").arg(program).arg(pid);
    else
        refusal_ = QStringLiteral("the box can't be locked: %1 can't be created")
                       .arg(QDir::toNativeSeparators(lock_.fileName()));
    return false;
}

void BoxLock::unlock()
{
    lock_.unlock();
}
