/*
 * Covers the All Device Information path. collectDeviceInformation reads each listed image's
 * header and looks it up in a catalogue, deviceInformationTexts turns a row into six cell texts,
 * and CBinFileInfo shows the rows in a ReportList. Further cases check the view's titles, column
 * widths, empty hint and fit on the screen, and that the about box fits too. Through
 * ShellFixture's main window, they also check that the menu action reads every image again each
 * time it opens the view.
 */
#include "shell/ui/AboutDialog.h"
#include "shell/ui/CBinFileInfo.h"
#include "shell/ui/BinFileInfoIds.h"
#include "shell/DeviceInformation.h"
#include "tests/shell/ImageFixture.h"
#include "tests/support/Readable.h"
#include "kit/ReportList.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Writes number and version little-endian into the first bytes and fills the rest with 0x5A. A
// size under 4 cuts the header short; size 3 keeps only the number and the low version byte.
QByteArray header(uint16_t number, uint16_t version, int size)
{
    QByteArray bytes(size, '\x5A');
    const char raw[] = {char(number), char(number >> 8), char(version), char(version >> 8)};
    for (int i = 0; i < std::min(size, 4); ++i)
        bytes[i] = raw[i];
    return bytes;
}

DeviceCatalogue smallCatalogue()
{
    DeviceCatalogue catalogue;
    catalogue.setEntries({{0x0006, "ORIOLE-512K", 64, 512, 0x22, 0x1C, 0x4F},
                          {0x0002, "KV208 NAND", 0, 0, 0xAC, 0, 0},
                          DeviceCatalogueEntry::terminator()});
    return catalogue;
}

// Reads every cell of the list row by row, for comparison with the expected texts.
QList<QStringList> lines(const ReportList &list)
{
    QList<QStringList> out;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.text(r, c);
        out << cells;
    }
    return out;
}
} // namespace

TEST(DeviceInformationTest, RowsFollowTheImageListAndAnUnreadableHeaderGetsAnUnregisteredRow)
{
    ImageFixture f;
    f.addImage("oriole.bin", header(0x0006, 0x0102, 300));
    f.addImage("nand.bin", header(0x0002, 0x0a0f, 8));
    f.addImage("unknown.bin", header(0x1234, 0x0001, 64));
    // Exactly four bytes is a whole header, so this image is found in the catalogue.
    f.addImage("bare.bin", header(0x0006, 0x0200, 4));
    // Three bytes cannot hold the version, so this image gets an unregistered row with number and
    // version 0.
    f.addImage("short.bin", header(0x0006, 0x0000, 3));
    // gone.bin has no file, so it too gets an unregistered row.
    const QStringList images{"oriole.bin", "nand.bin", "unknown.bin", "bare.bin", "short.bin", "gone.bin"};

    const QList<DeviceInformationRow> rows = collectDeviceInformation(f.context, images, smallCatalogue());
    QList<QStringList> texts;
    for (const DeviceInformationRow &row : rows)
        texts << deviceInformationTexts(row);
    // Version 0x0a0f shows as "a.0f". An unknown number keeps its own value while its sizes show
    // 0.
    EXPECT_EQ(texts, QList<QStringList>({
                         {"ORIOLE-512K", "0x0006", "1.02", "64", "512", "oriole.bin"},
                         {"KV208 NAND", "0x0002", "a.0f", "0", "0", "nand.bin"},
                         {"Not Registered!", "0x1234", "0.01", "0", "0", "unknown.bin"},
                         {"ORIOLE-512K", "0x0006", "2.00", "64", "512", "bare.bin"},
                         {"Not Registered!", "0x0000", "0.00", "0", "0", "short.bin"},
                         {"Not Registered!", "0x0000", "0.00", "0", "0", "gone.bin"},
                     }));

    // The cut header and the missing file each raise one box, in list order.
    EXPECT_EQ(f.prompter.texts(), QStringList({"Failed to read file!", "Cannot Open File!"}));
    EXPECT_EQ(f.prompter.shown()[0].caption, "Varnel");
    QByteArray expectedLog;
    for (const QString &image : images)
        expectedLog += "Load Binary File Name = " + (f.deviceFolder + "/" + image).toUtf8() + "\r\n";
    // The read failure is logged right after that image's name line and names the file.
    expectedLog.replace("short.bin\r\n", "short.bin\r\nFailed to read file! -> <short.bin>\r\n");
    // The missing file's line comes last, after gone.bin's name line.
    expectedLog += "Cannot Open File!\r\n";
    EXPECT_EQ(f.takeLog(), expectedLog);
}

TEST(BinFileInfoTest, ShowsOneLineARowUnderBlueTitlesWithEleventhShares)
{
    DeviceInformationRow row{"ORIOLE-512K", 0x0006, 0x0102, 64, 512, "oriole.bin"};
    CBinFileInfo view({row});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.windowTitle(), "All Device Information");
    auto *list = findControl<ReportList>(&view, BinFileInfoId::List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lines(*list), QList<QStringList>({{"ORIOLE-512K", "0x0006", "1.02", "64", "512", "oriole.bin"}}));
    QStringList titles;
    for (int c = 0; c < list->columnCount(); ++c)
        titles << list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"Dev Name", "Dev No.", "Version", "Sec Size[KB]", "Flash Size[KB]", "File Name"}));
    EXPECT_EQ(list->headerTextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // Each column gets its share out of 11 of the width less 6, rounded down; the shares add up as
    // 2+1+1+2+2+3 = 11.
    const int w = list->width() - 6;
    const int shares[] = {2, 1, 1, 2, 2, 3};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list->columnWidth(c), shares[c] * w / 11) << c;
    EXPECT_FALSE(list->isEditable(0, 0));
    EXPECT_TRUE(view.findChildren<QPushButton *>().isEmpty());

    // Escape closes the view, which has no buttons.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

// Every title and line is shown whole at the view's default size, which fits the screen.
TEST(BinFileInfoTest, TitlesAndLinesAreShownWholeOnTheScreen)
{
    CBinFileInfo view({{"MINI-ORIOLE-512K", 0x1006, 0x0103, 64, 512, "MINI-ORIOLE-512K.bin"},
                       {"Not Registered!", 0x7777, 0x0a10, 0, 0, "unknown device image.bin"}});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(fitsOperatorScreen(&view)) << view.width() << "x" << view.height();
    auto *list = findControl<ReportList>(&view, BinFileInfoId::List);
    for (int c = 0; c < list->columnCount(); ++c) {
        EXPECT_TRUE(showsWholeTitle(list, c)) << c;
        for (int r = 0; r < list->rowCount(); ++r)
            EXPECT_TRUE(showsWholeCell(list, r, c)) << r << "," << c;
    }
}

TEST(AboutBoxTest, ShowsItsTextsWholeOnTheScreen)
{
    AboutDialog about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_TRUE(fitsOperatorScreen(&about));
    for (QLabel *label : about.findChildren<QLabel *>())
        EXPECT_TRUE(showsWholeText(label)) << label->text().toStdString();
}

TEST(BinFileInfoTest, AnEmptyListShowsTheBlueHint)
{
    // The hint is checked without showing the view.
    CBinFileInfo view({});
    auto *list = findControl<ReportList>(&view, BinFileInfoId::List);
    EXPECT_TRUE(list->isEmptyHintShown());
    EXPECT_EQ(list->emptyHint(), "[Load] button click to view the Device List");
    EXPECT_EQ(list->emptyHintColor(), QColor(0, 0, 255));
}

class AllDeviceInformation : public ShellFixture {
protected:
    // Opens the view from the menu and returns what it showed.
    QList<QStringList> openView()
    {
        QList<QStringList> shown;
        viewSeen = false;
        // Queued before the action fires, so it runs once the view is the active modal widget,
        // records its lines and closes it. If no modal view is found, viewSeen stays false and the
        // list stays empty.
        QTimer::singleShot(0, [this, &shown] {
            auto *view = qobject_cast<CBinFileInfo *>(QApplication::activeModalWidget());
            if (!view)
                return;
            viewSeen = true;
            shown = lines(*findControl<ReportList>(view, BinFileInfoId::List));
            view->reject();
        });
        findControl<QAction>(window.get(), VarnelDlgId::AllDeviceInformation)->trigger();
        return shown;
    }
    bool viewSeen = false;
};

TEST_F(AllDeviceInformation, EachOpeningReadsEveryImageAgain)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    open();
    const QByteArray line = "Load Binary File Name = " + dir.filePath("program/Device/a.bin").toUtf8() + "\r\n";
    // Opening the main window may already have read the image, so only lines added afterwards are
    // counted.
    const qsizetype before = log().count(line);
    const QList<QStringList> expected{{"ORIOLE-128K", "0x0005", "1.03", "16", "128", "a.bin"}};
    EXPECT_EQ(openView(), expected);
    EXPECT_EQ(openView(), expected);
    // Two openings add two name lines, one read of the image each.
    EXPECT_EQ(log().count(line), before + 2);
}

TEST_F(AllDeviceInformation, AnEmptyDeviceFolderGivesAnEmptyList)
{
    open();
    // Boxes raised while opening the window are cleared, so only the view's own would count.
    prompter.clear();
    EXPECT_TRUE(openView().isEmpty());
    // The view still opens for an empty folder.
    EXPECT_TRUE(viewSeen);
    EXPECT_TRUE(prompter.shown().isEmpty());
}
