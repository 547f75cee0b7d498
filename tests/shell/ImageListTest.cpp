#include "ImageFixture.h"
#include "ImageList.h"

#include <gtest/gtest.h>

TEST(ImageList, ListsTheBinFilesInFolderOrderAndLogsThem)
{
    ImageFixture fx;
    for (const char *name : {"b.bin", "a.bin", "x.y.bin", "notes.txt", "m.bin", "c.bin", "z.bin", "k.bin"})
        fx.addImage(name, "\x01\x00\x00\x01");
    QDir().mkpath(fx.deviceFolder + "/folder.bin");

    QStringList images;
    ASSERT_TRUE(scanImages(fx.context, images));
    // The order the file system gives, whatever it is; nothing sorts it.
    const QStringList folderOrder =
        QDir(fx.deviceFolder).entryList({"*.bin"}, QDir::Files, QDir::Unsorted);
    EXPECT_EQ(images, folderOrder);
    EXPECT_EQ(images.size(), 7);

    QByteArray expected = "First file name is " + images[0].toUtf8() + "\r\n";
    for (qsizetype i = 1; i < images.size(); ++i)
        expected += "Next file name is " + images[i].toUtf8() + "\r\n";
    EXPECT_EQ(fx.takeLog(), expected);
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
}
