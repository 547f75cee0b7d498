/*
 * Checks three things: that scanImages fills a list with the Device folder's .bin files and logs
 * each one, that imageEntryText turns a file name into entry text, and that restoredSelection maps
 * a stored selection onto the current list.
 */
#include "tests/shell/ImageFixture.h"
#include "shell/ImageList.h"

#include <gtest/gtest.h>

TEST(ImageList, ListsTheBinFilesByNameWhateverTheirCaseAndLogsThem)
{
    ImageFixture fx;
    for (const char *name : {"b.bin", "Zeta.bin", "a.bin", "_x.bin", "notes.txt", "B2.bin", "x.y.bin", "m.bin"})
        fx.addImage(name, "\x01\x00\x00\x01");
    // A folder whose name ends in .bin is left out, as is the text file.
    QDir().mkpath(fx.deviceFolder + "/folder.bin");

    QStringList images;
    ASSERT_TRUE(scanImages(fx.context, images));
    // As the original platform's file system lists them: names compared in capitals.
    const QStringList expected{"a.bin", "b.bin", "B2.bin", "m.bin", "x.y.bin", "Zeta.bin", "_x.bin"};
    // Compared in capitals, "B.BIN" comes before "B2.BIN" because '.' sorts before '2', and
    // "_X.BIN" comes last because '_' sorts after 'Z'.
    EXPECT_EQ(images, expected);

    // The first name gets its own wording, and each later one a "Next file name" line.
    QByteArray log = "First file name is a.bin\r\n";
    for (qsizetype i = 1; i < expected.size(); ++i)
        log += "Next file name is " + expected[i].toUtf8() + "\r\n";
    EXPECT_EQ(fx.takeLog(), log);
}

TEST(ImageList, ListsEveryImagePastAHundred)
{
    ImageFixture fx;
    for (int i = 0; i < 130; ++i)
        fx.addImage(QString("img%1.bin").arg(i), "\x01\x00\x00\x01");
    QStringList images;
    ASSERT_TRUE(scanImages(fx.context, images));
    EXPECT_EQ(images.size(), 130);
}

TEST(ImageList, AnEmptyOrMissingFolderFailsWithItsLogLine)
{
    ImageFixture fx;
    fx.addImage("readme.txt", "no images");
    // A failed scan also empties a list that held an earlier result.
    QStringList images{"stale.bin"};
    EXPECT_FALSE(scanImages(fx.context, images));
    EXPECT_TRUE(images.isEmpty());
    EXPECT_EQ(fx.takeLog(), "Invalid file handle. Error is 2\r\n");

    fx.context.deviceFolder = fx.dir.filePath("NoSuchFolder");
    EXPECT_FALSE(scanImages(fx.context, images));
    EXPECT_EQ(fx.takeLog(), "Invalid file handle. Error is 2\r\n");
}

TEST(ImageList, EntryTextAndRestoredSelection)
{
    EXPECT_EQ(imageEntryText("x.y.bin"), "x.y");
    EXPECT_EQ(imageEntryText("ORIOLE NAND.bin"), "ORIOLE NAND");
    EXPECT_EQ(imageEntryText(".bin"), "");

    const struct {
        int stored;
        int count;
        int selected;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {-1, 3, 0}, {-7, 3, 0}, {3, 3, -1}, {50, 3, -1}, {0, 0, -1}, {-1, 0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(restoredSelection(c.stored, c.count), c.selected) << c.stored << " of " << c.count;

    // The image stored by name wins when the stored index now points at another one.
    const QStringList images{"a.bin", "b.bin", "c.bin"};
    const struct {
        int stored;
        const char *name;
        int selected;
    } named[] = {{1, "b.bin", 1},    {1, "c.bin", 2},     {5, "a.bin", 0}, {-1, "c.bin", 2},
                 {2, "gone.bin", 2}, {5, "gone.bin", -1}, {1, "", 1},      {5, "", -1}};
    for (const auto &c : named)
        EXPECT_EQ(restoredSelection(c.stored, c.name, images), c.selected) << c.stored << " " << c.name;
}
