/*
 * Replaces fsync for the test program. Each call records the descriptor's path, read through
 * /proc/self/fd. When asked, a sync of a folder fails with EIO. Otherwise the call is passed on to
 * the next fsync that dlsym finds.
 */
#include "tests/support/SyncSpy.h"

#include <QFile>

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<bool> failFolders = false;

QString pathOf(int fd)
{
    char target[4096];
    const ssize_t n =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}
} // namespace

namespace syncSpy {
QStringList &synced()
{
    static QStringList paths;
    return paths;
}

void failFolderSyncs(bool fail)
{
    failFolders = fail;
}
} // namespace syncSpy

extern "C" int fsync(int fd)
{
    syncSpy::synced() << pathOf(fd);
    struct stat file {};
    if (failFolders && ::fstat(fd, &file) == 0 && S_ISDIR(file.st_mode)) {
        errno = EIO;
        return -1;
    }
    // Looked up on the first call and reused after that.
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}
