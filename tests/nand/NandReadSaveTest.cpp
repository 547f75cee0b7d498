/*
 * Checks saveNandReadData's three results: NoData for no bytes, CreateFailed for a path in a
 * missing folder, which leaves the earlier file untouched, and Saved, which leaves exactly the new
 * bytes.
 */
#include "nand/NandReadSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NandReadSave, ReplacesWholeFilesAndLeavesThemAloneOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("NAND_Blocks.bin");
    {
        QFile old(path);
        old.open(QIODevice::WriteOnly);
        old.write("previous save, longer than the new one");
    }
    const uint8_t bytes[] = {0x4E, 0x41, 0xFF};
    EXPECT_EQ(saveNandReadData(path, nullptr, 0), NandSaveResult::NoData);
    EXPECT_EQ(saveNandReadData(dir.filePath("missing/x.bin"), bytes, 3), NandSaveResult::CreateFailed);
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    EXPECT_EQ(saved.readAll(), QByteArray("previous save, longer than the new one"));
    saved.close();

    EXPECT_EQ(saveNandReadData(path, bytes, 3), NandSaveResult::Saved);
    saved.open(QIODevice::ReadOnly);
    EXPECT_EQ(saved.readAll(), QByteArray("NA\xFF", 3));
    // The folder holds only the saved file afterwards, so the save leaves no extra file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"NAND_Blocks.bin"});
}
