/*
 * Checks, through a sync spy that keeps the paths synced and can make folder syncs fail, that
 * durable saves sync a replaced file's folder after the rename. The first test replaces a
 * program's data block and then writes a setting, and expects that file's folder as the last sync
 * each time. The second makes folder syncs fail and expects a whole-file replacement and a block
 * replacement both to stand. Each of the two then sends one warning through Qt's message handler.
 */
#include "platform/DurableFile.h"
#include "platform/ProgramBlocks.h"
#include "platform/SettingsStore.h"
#include "tests/support/MinimalElf.h"
#include "tests/support/SyncSpy.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A replaced file is synced, renamed, and then its folder is synced, so the rename survives a
// power loss too.
TEST(DurableFile, ReplacedFilesHaveTheirFolderSyncedAfterTheRename)
{
    QTemporaryDir dir;
    // The canonical path is used because the spy's last entry must equal it exactly.
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + "/program";
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(minimal_elf::make("program bytes"));
    program.close();

    // The list is cleared just before each save, so last() belongs to that save alone.
    syncSpy::synced().clear();
    ASSERT_TRUE(ProgramBlocks::replace(path, ProgramBlocks::kDevVer, "block"));
    ASSERT_FALSE(syncSpy::synced().isEmpty());
    EXPECT_EQ(syncSpy::synced().last(), folder);

    // User-scope native settings are pointed under the temporary folder, so the settings file and
    // its folder's sync land there and not in the real user settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + "/settings");
    syncSpy::synced().clear();
    SettingsStore("Varnel").writeInt(SettingsStore::kPreviousSetValue, "SelectedDev", 2);
    ASSERT_FALSE(syncSpy::synced().isEmpty());
    EXPECT_EQ(syncSpy::synced().last(), folder + "/settings/Varnel PC Program of Morwell");
    EXPECT_EQ(SettingsStore("Varnel").readInt(SettingsStore::kPreviousSetValue, "SelectedDev", 0), 2);
}

namespace {
// noteWarning fills this while installed. It lives as long as the program, so the test clears it
// first.
QStringList warnings;

void noteWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}
} // namespace

// A save whose data reached the disk stands when only its folder can't be synced: the caller is
// told so as a warning, which also goes to the program's warnings, never as a failed save.
TEST(DurableFile, AFolderThatCantBeSyncedLeavesASaveThatStandsWithAWarning)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    writeFile(program, minimal_elf::make("program bytes"));
    warnings.clear();
    // The previous handler is kept and put back after the saves, and failing folder syncs are
    // switched off again, so later tests see neither.
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    syncSpy::failFolderSyncs(true);

    QString warning;
    const auto saved = durable::replaceWhole(dir.filePath("MasterRead.bin"), "read bytes", std::nullopt, &warning);
    const bool registered = ProgramBlocks::replace(program, ProgramBlocks::kDevVer, "block");

    syncSpy::failFolderSyncs(false);
    qInstallMessageHandler(previous);
    EXPECT_EQ(saved, durable::WriteResult::Written);
    EXPECT_EQ(readFile(dir.filePath("MasterRead.bin")), "read bytes");
    EXPECT_EQ(warning, QStringLiteral("%1 is written, but its folder couldn't be synced (Input/output error): a "
                                      "power loss may still undo it.")
                           .arg(dir.filePath("MasterRead.bin")));
    EXPECT_TRUE(registered);
    EXPECT_EQ(ProgramBlocks::read(program, ProgramBlocks::kDevVer).data, "block");
    // There must be exactly two warnings: first the replaceWhole one, equal to the text it handed
    // back, then the block replacement's, which names the program file.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], warning);
    EXPECT_TRUE(warnings[1].startsWith(program + " is written")) << warnings[1].toStdString();
}
