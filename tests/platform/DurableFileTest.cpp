#include "platform/DurableFile.h"
#include "platform/ProgramBlocks.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {
// What was synced, in order: this program's fsync stands in front of the C library's.
QStringList synced;

QString pathOf(int fd)
{
    char target[4096];
    const ssize_t n =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}
} // namespace

extern "C" int fsync(int fd)
{
    synced << pathOf(fd);
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

// A replaced file is synced, renamed, and then its folder is synced, so the rename survives a
// power loss too.
TEST(DurableFile, ReplacedFilesHaveTheirFolderSyncedAfterTheRename)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + "/program";
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("program bytes");
    program.close();

    synced.clear();
    ASSERT_TRUE(ProgramBlocks::replace(path, ProgramBlocks::kDevVer, "block"));
    ASSERT_FALSE(synced.isEmpty());
    EXPECT_EQ(synced.last(), folder);

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + "/settings");
    synced.clear();
    SettingsStore("Varnel").writeInt(SettingsStore::kPreviousSetValue, "SelectedDev", 2);
    ASSERT_FALSE(synced.isEmpty());
    EXPECT_EQ(synced.last(), folder + "/settings/Varnel PC Program of Morwell");
    EXPECT_EQ(SettingsStore("Varnel").readInt(SettingsStore::kPreviousSetValue, "SelectedDev", 0), 2);
}
