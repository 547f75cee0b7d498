/*
 * Drives a ReportList through real mouse, key, edit and drop events and reads the results back
 * through its getters, its signals and grabbed viewport pixels. The fixture builds a five-column
 * list with a header check box on column 1 and a blue empty-list hint. It then shows the list and
 * waits until it is exposed, because clicks and grabs need a laid-out, painted viewport. addFile
 * fills one row the way the tests expect: the number text is row + 1, the box is checked, the
 * sector text is an editable "0", progress is zero, and the name is last.
 */
#include "kit/ReportList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QColor grey(200, 200, 200);
const QColor hintBlue(0, 70, 220);

// A list shaped like the download list: number, enable box, editable sector, progress, name.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumns(
            {{"No.", 35}, {"En", 50}, {"Sector No.", 85}, {"Progress", 160, Qt::AlignCenter}, {"File Name", 220}});
        list.setHeaderCheckBox(1);
        list.setHeaderTextColor(QColor(0, 0, 255));
        list.setEmptyHint("[Load Files] button click to download\r\n\r\n[Mouse Drag & Drop] to download", hintBlue);
        list.resize(600, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    int addFile(const QString &name)
    {
        const int row = list.addRow();
        list.setText(row, 0, QString::number(row + 1));
        list.setCheckBox(row, 1, true);
        list.setText(row, 2, "0");
        list.setEditable(row, 2, true);
        list.setProgress(row, 3, 0);
        list.setText(row, 4, name);
        return row;
    }

    // Centre of a cell in viewport coordinates, which is the frame QTest::mouseClick on
    // list.viewport() expects.
    QPoint cellCentre(int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); }

    // Centre of a header section in the header viewport's coordinates; sectionViewportPosition
    // allows for horizontal scrolling, so the point lands on the section as drawn.
    QPoint headerCentre(int column)
    {
        QHeaderView *header = list.horizontalHeader();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    }

    // Scans every pixel of a fresh grab of the viewport for an exact colour match; the tests use
    // it to tell whether the hint text is painted, since no cell is given hintBlue.
    bool viewportHas(const QColor &color)
    {
        const QImage image = list.viewport()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    // Opens an editor on the row's sector cell, replaces its whole text by typing, and commits
    // with Return, which is the moment the list's edit check is asked.
    void editSector(int row, const QString &typed)
    {
        const QModelIndex index = list.model()->index(row, 2);
        list.setCurrentIndex(index);
        list.edit(index);
        auto *editor = list.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Flushing posted events and then deferred deletes closes and destroys the editor, so the
        // next editSector's findChild finds the new editor and not the old one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ReportList list;
};

TEST_F(ReportListTest, ClickingACellBoxTogglesItThenTellsTheRowAndTheHeaderFollows)
{
    addFile("a.bin");
    addFile("b.bin");
    QSignalSpy clicked(&list, &ReportList::checkBoxClicked);
    // Starts true, so the test only passes if the slot saw the box already cleared: the click
    // toggles the box before checkBoxClicked is emitted.
    bool checkedWhenTold = true;
    QObject::connect(&list, &ReportList::checkBoxClicked,
                     [&](int row, int column) { checkedWhenTold = list.isChecked(row, column); });

    // addFile checked row 1, so this first click clears it; with one row cleared, the header box
    // no longer shows checked.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(1, 1));

    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_EQ(clicked[0][1].toInt(), 1);
    EXPECT_FALSE(checkedWhenTold);
    EXPECT_TRUE(list.isChecked(0, 1));
    EXPECT_FALSE(list.isHeaderChecked());

    // A second click checks row 1 again; now every row is checked, so the header box follows back
    // to checked.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_TRUE(list.isChecked(1, 1));
    EXPECT_TRUE(list.isHeaderChecked());
}

TEST_F(ReportListTest, HeaderBoxChecksAllWhenAnyRowIsClearedElseClearsAll)
{
    EXPECT_TRUE(list.isHeaderChecked()) << "the header box starts checked";
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        addFile(name);
    // With one of three rows cleared, the header click must check all of them; a second click,
    // with every row checked, clears all of them.
    list.setChecked(1, 1, false);
    QSignalSpy clicked(&list, &ReportList::checkBoxClicked);
    bool rowStillClearedWhenTold = false;
    // Row -1 in checkBoxClicked marks the header box; the slot samples row 1 at that moment to
    // prove the signal goes out before the rows are changed.
    QObject::connect(&list, &ReportList::checkBoxClicked, [&](int row, int) {
        if (row == -1)
            rowStillClearedWhenTold = !list.isChecked(1, 1);
    });

    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerCentre(1));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), -1);
    EXPECT_EQ(clicked[0][1].toInt(), 1);
    EXPECT_TRUE(rowStillClearedWhenTold) << "the header click is told before the rows change";
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(list.isChecked(row, 1));
    EXPECT_TRUE(list.isHeaderChecked());

    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerCentre(1));
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(list.isChecked(row, 1));
    EXPECT_FALSE(list.isHeaderChecked());
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST_F(ReportListTest, OtherHeaderClicksAreReportedAndChangeNoBox)
{
    addFile("a.bin");
    list.setChecked(0, 1, false);
    QSignalSpy headers(&list, &ReportList::headerClicked);
    QSignalSpy boxes(&list, &ReportList::checkBoxClicked);

    // Column 2 has no header box, so the click is only reported through headerClicked with its
    // column; the row box stays cleared and the row order is unchanged.
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerCentre(2));

    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers[0][0].toInt(), 2);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(list.isChecked(0, 1));
    EXPECT_EQ(list.text(0, 4), "a.bin") << "no sorting";
}

TEST_F(ReportListTest, EndOfEditCheckRefusesAndKeepsThePreviousText)
{
    addFile("a.bin");
    QStringList asked;
    // The check gets the row, the column and the typed text untrimmed, and returns false to
    // refuse. Refusing "12a" keeps the earlier "0", while " 12" is accepted and stored exactly as
    // typed.
    list.setEditCheck([&](int row, int column, const QString &text) {
        asked << QString("%1,%2:%3").arg(row).arg(column).arg(text);
        return !text.contains('a');
    });

    editSector(0, "12a");
    EXPECT_EQ(list.text(0, 2), "0");
    editSector(0, " 12");
    EXPECT_EQ(list.text(0, 2), " 12");
    EXPECT_EQ(asked, QStringList({"0,2:12a", "0,2: 12"}));
}

// A refusal shows a message box, which takes the focus from the editor while the check runs.
TEST_F(ReportListTest, EndOfEditCheckIsAskedOnceWhenItTakesTheFocus)
{
    addFile("a.bin");
    QLineEdit elsewhere(&list);
    elsewhere.show();
    int asked = 0;
    // Moving focus away from the editor during the check is a second way to end the edit; the
    // counter must still read 1 and the refused text must not be stored.
    list.setEditCheck([&](int, int, const QString &) {
        ++asked;
        elsewhere.setFocus();
        return false;
    });
    editSector(0, "x");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list.text(0, 2), "0");
}

// Tab moves on to the window's next control, as from any list, however many cells are left;
// the arrow keys move within the list.
TEST(ReportListKeys, TabLeavesTheListAndArrowsMoveWithinIt)
{
    // The list sits above a line edit in one layout, so Tab has a next control to go to.
    QWidget window;
    auto *list = new ReportList;
    auto *next = new QLineEdit;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(next);
    list->setColumns({{"No.", 35}, {"Sector No.", 85}, {"File Name", 220}});
    list->addRow();
    list->addRow();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    // Tab from row 1 of a three-column list still leaves the list instead of stepping to the next
    // cell.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(ReportListTest, OnlyCellsMadeEditableOpenAnEditor)
{
    addFile("a.bin");
    EXPECT_TRUE(list.isEditable(0, 2));
    for (int column : {0, 1, 3, 4})
        EXPECT_FALSE(list.isEditable(0, column)) << column;
    // edit() on a cell that is not editable opens nothing, so no QLineEdit appears in the
    // viewport.
    list.edit(list.model()->index(0, 4));
    EXPECT_EQ(list.viewport()->findChild<QLineEdit *>(), nullptr);
}

TEST_F(ReportListTest, ProgressCellsShowTheirPercentageWithinRange)
{
    addFile("a.bin");
    // Values are clamped to 0..100 before they are shown: 150 reads "100%" and -5 reads "0%".
    for (auto [set, shown] : {std::pair{0, "0%"}, {37, "37%"}, {100, "100%"}, {150, "100%"}, {-5, "0%"}}) {
        list.setProgress(0, 3, set);
        EXPECT_EQ(list.text(0, 3), shown) << set;
    }
    list.setProgress(0, 3, 100);
    const QImage image = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(0, 3));
    // At 100% the bar fills the cell, so a pixel just inside its top-left corner is the bar's dark
    // blue (0, 0, 153), the same colour TextProgressBar draws.
    EXPECT_EQ(image.pixelColor(cell.left() + 4, cell.top() + 3), QColor(0, 0, 153));
}

TEST_F(ReportListTest, CellColoursAreKeptAndPainted)
{
    addFile("a.bin");
    addFile("b.bin");
    list.setRowColors(1, Qt::black, grey);
    // Clearing the selection keeps a selection highlight from covering the background that is
    // being checked.
    list.clearSelection();

    // setRowColors gives every cell of row 1 the text and background colours; row 0 got none, so
    // its background reads as an invalid colour.
    EXPECT_EQ(list.backgroundColor(1, 4), grey);
    EXPECT_EQ(list.textColor(1, 0), QColor(Qt::black));
    EXPECT_FALSE(list.backgroundColor(0, 4).isValid());
    const QImage image = list.viewport()->grab().toImage();
    const QRect name = list.visualRect(list.model()->index(1, 4));
    // A pixel 3 from the cell's right edge lies past the short name text, so it shows only the
    // background.
    EXPECT_EQ(image.pixelColor(name.right() - 3, name.center().y()), grey);
    const QRect other = list.visualRect(list.model()->index(0, 4));
    EXPECT_NE(image.pixelColor(other.right() - 3, other.center().y()), grey);
}

TEST_F(ReportListTest, HeaderTextColourIsGiven)
{
    EXPECT_EQ(list.model()->headerData(4, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 255));
}

TEST_F(ReportListTest, HintIsDrawnOnlyWhileTheListIsEmpty)
{
    EXPECT_TRUE(list.isEmptyHintShown());
    EXPECT_TRUE(viewportHas(hintBlue));

    addFile("a.bin");
    EXPECT_FALSE(list.isEmptyHintShown());
    EXPECT_FALSE(viewportHas(hintBlue));

    // removeAllRows brings the hint back without any other call.
    list.removeAllRows();
    EXPECT_TRUE(viewportHas(hintBlue));
}

TEST_F(ReportListTest, RowsAreRemovedAndMovedWithTheirCells)
{
    for (const char *name : {"a", "b", "c", "d"})
        addFile(name);
    list.setChecked(2, 1, false);
    // Trace: the rows start as a:1, b:2, c:3, d:4, with c unchecked. Removing row 1 leaves a, c,
    // d; moving row 2 to 0 gives d, a, c. Number texts travel with their rows and are not
    // renumbered, and c's cleared box moves with it to row 2.
    list.removeRow(1);
    list.moveRow(2, 0);
    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row)
        names << list.text(row, 4) + ":" + list.text(row, 0);
    EXPECT_EQ(names, QStringList({"d:4", "a:1", "c:3"}));
    EXPECT_FALSE(list.isChecked(2, 1));
    // An out-of-range removal is ignored, and text() of a cell that does not exist is empty rather
    // than a failure.
    list.removeRow(7);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_TRUE(list.text(9, 9).isEmpty());
}

TEST_F(ReportListTest, MultipleSelectionGivesRowsInOrder)
{
    list.setMultipleSelection(true);
    for (const char *name : {"a", "b", "c", "d"})
        addFile(name);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(3, 4));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 4));
    // Rows come back in ascending order, 1 then 3, even though row 3 was clicked first.
    EXPECT_EQ(list.selectedRows(), QList<int>({1, 3}));

    // With multiple selection off, Ctrl+click replaces the selection instead of adding to it.
    list.setMultipleSelection(false);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(2, 4));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(0, 4));
    EXPECT_EQ(list.selectedRows().size(), 1);
}

TEST_F(ReportListTest, DroppedFilesArePassedOnInDropOrder)
{
    QSignalSpy dropped(&list, &ReportList::filesDropped);
    QMimeData mime;
    // The paths are given b before a; filesDropped must pass them in that order, unsorted, as
    // local file paths.
    mime.setUrls({QUrl::fromLocalFile("/tmp/b.bin"), QUrl::fromLocalFile("/tmp/a.bin")});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    // The events go straight to the viewport with no real drag; the enter event must be accepted,
    // or the drop that follows would not be taken.
    QCoreApplication::sendEvent(list.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(), QStringList({"/tmp/b.bin", "/tmp/a.bin"}));
}

} // namespace
