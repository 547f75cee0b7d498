#include "DownloadPreparation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DownloadPreparation, LoadsCheckedRowsAndStopsAtTheFirstProblem)
{
    QTemporaryDir dir;
    auto makeFile = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return dir.filePath(name);
    };
    NandState state;
    EXPECT_EQ(prepareNandDownload(state, {false, false, false}, false),
              "Download File & FAT Start Block Number are not selected!");
    EXPECT_EQ(prepareNandDownload(state, {false, false, false}, true), QString());

    // Checked but never chosen.
    EXPECT_EQ(prepareNandDownload(state, {true, false, false}, false), "File1 Open Error!");

    state.fileSlots[0].path = makeFile("a.bin", "abc");
    state.fileSlots[1].path = dir.filePath("gone.bin");
    state.fileSlots[2].path = makeFile("empty.bin", {});
    EXPECT_EQ(prepareNandDownload(state, {true, true, false}, false), "File2 Open Error!");
    EXPECT_EQ(state.fileSlots[0].content, QByteArray("abc"));
    EXPECT_EQ(state.fileSlots[0].size, 3u);
    EXPECT_EQ(prepareNandDownload(state, {false, false, true}, false),
              "File3 is empty (0 byte)!\r\nChoose a file to download.");
    EXPECT_EQ(prepareNandDownload(state, {true, false, false}, true), QString());
}
