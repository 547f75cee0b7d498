/*
 * Tests saveReadDataAs, which asks a file chooser for a target, writes the read bytes to it and
 * reports to the operator through a prompter. ScriptedFileChooser answers with the path set in
 * nextSave and records the chooser's captions. ScriptedPrompter records each shown text and
 * caption. The tests cover empty data, a target that can't be created, a plain save that adds
 * .bin, a cancel, a folder or FIFO target, and a folder sync that fails after the write.
 */
#include "platform/ReadDataSaveAs.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SyncSpy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// The empty-data text and the failure text appear word for word in the prompts checked below.
const SaveAsTexts kTexts{"MasterRead.bin", "Read Data Save Fail!\r\n\r\nRead_Dmp_Data is empty!",
                         "Read Data Save Fail!"};

class ReadDataSaveAs : public ::testing::Test {
protected:
    // Sets the chooser's next answer, then saves with "Varnel", which the empty-data prompt shows
    // as its caption.
    SaveAsResult save(const QString &chosen, QByteArrayView data)
    {
        files.nextSave = chosen;
        return saveReadDataAs(files, prompter, "Varnel", kTexts, data);
    }
    QByteArray contents(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QTemporaryDir dir;
    ScriptedFileChooser files;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(ReadDataSaveAs, ReplacesWholeFilesAndLeavesThemAloneOnFailure)
{
    QFile old(dir.filePath("MasterRead.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous save, longer than the new one");
    old.close();

    // Empty data gives NoData, and the old file is left as it was (checked two lines down).
    EXPECT_EQ(save(dir.filePath("MasterRead.bin"), {}).outcome, SaveAsOutcome::NoData);
    // The chosen path's parent folder doesn't exist, so the target can't be created.
    EXPECT_EQ(save(dir.filePath("missing/x.bin"), "data").outcome, SaveAsOutcome::CreateFailed);
    // Neither failure truncated or touched the longer old file.
    EXPECT_EQ(contents("MasterRead.bin"), "previous save, longer than the new one");

    // The name is chosen without an extension, and the data holds 3 bytes, one of them 0xFF, with
    // its size given explicitly.
    const SaveAsResult saved = save(dir.filePath("MasterRead"), QByteArrayView("NA\xFF", 3));
    EXPECT_EQ(saved.outcome, SaveAsOutcome::Saved);
    EXPECT_EQ(saved.fileName, "MasterRead.bin") << "a name without an extension gets .bin";
    // The 3 new bytes replace the whole longer file, with no tail of the old contents left.
    EXPECT_EQ(contents("MasterRead.bin"), QByteArray("NA\xFF", 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"MasterRead.bin"}) << "no temporary file is left";

    // One prompt per call, in call order: empty data with the "Varnel" caption, the create failure
    // with "Error!", then the success with "Save As".
    const QList<std::pair<QString, QString>> expected{{"Read Data Save Fail!\r\n\r\nRead_Dmp_Data is empty!", "Varnel"},
                                                      {"Read Data Save Fail!", "Error!"},
                                                      {"<MasterRead.bin> File Save Complete!", "Save As"}};
    QList<std::pair<QString, QString>> shown;
    for (const auto &s : prompter.shown())
        shown.append({s.text, s.caption});
    EXPECT_EQ(shown, expected);
    // The chooser was opened for all three calls, the empty-data one included.
    EXPECT_EQ(files.captions, QStringList(3, "Save As"));
}

TEST_F(ReadDataSaveAs, CancellingSavesAndSaysNothing)
{
    // An empty chosen path means the chooser was cancelled.
    EXPECT_EQ(save(QString(), "data").outcome, SaveAsOutcome::Cancelled);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A file that is there is saved, even when its folder's sync failed afterwards: the operator reads
// that it was saved, and the window gets the warning for its log.
TEST_F(ReadDataSaveAs, AFolderThatCantBeSyncedStillSaysTheFileWasSaved)
{
    // The folder-sync failure is switched off right after the save, so the setting can't leak into
    // later tests.
    syncSpy::failFolderSyncs(true);
    const SaveAsResult saved = save(dir.filePath("MasterRead.bin"), "read bytes");
    syncSpy::failFolderSyncs(false);
    EXPECT_EQ(saved.outcome, SaveAsOutcome::Saved);
    EXPECT_EQ(contents("MasterRead.bin"), "read bytes");
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "<MasterRead.bin> File Save Complete!");
    // The sync failure reaches the window only through folderWarning; the operator's prompt is the
    // plain success text.
    EXPECT_TRUE(saved.folderWarning.contains("its folder couldn't be synced")) << saved.folderWarning.toStdString();
}

// A folder, pipe or device chosen in the dialog is left as it is, whatever the data.
TEST_F(ReadDataSaveAs, AFolderOrPipeIsRefusedAndLeftAsItIs)
{
    const QString fifo = dir.filePath("pipe.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.bin")));
    const struct {
        QString path;
        const char *what;
    } targets[] = {{fifo, "a named pipe (FIFO)"}, {dir.filePath("folder.bin"), "a folder"}};
    for (const auto &t : targets) {
        SCOPED_TRACE(t.what);
        // Cleared before each target, so exactly one prompt is checked per target.
        prompter.clear();
        EXPECT_EQ(save(t.path, "data").outcome, SaveAsOutcome::Refused);
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text,
                  QStringLiteral("Read Data Save Fail!\r\n\r\n'%1' is %2, not a regular file, and is left as it is.")
                      .arg(t.path, t.what));
        EXPECT_EQ(prompter.shown()[0].caption, "Error!");
    }
    // After the refusals the FIFO is still a FIFO and the folder still a folder, so neither target
    // was replaced.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.bin")).isDir());
}
