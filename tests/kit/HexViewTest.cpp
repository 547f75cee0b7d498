/*
 * Tests the hex view and its tooltip helpers: expansion of the tooltip format, selection by mouse
 * and keys, highlighting against a reference, the context menu, sharing of the given bytes,
 * scrolling through more rows than an int counts, and the width a layout must leave. The fixture
 * shows a 640 by 300 view and waits until it is exposed, so byte rectangles and hit tests come
 * from a real layout.
 */
#include "kit/HexToolTip.h"
#include "kit/HexView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <sys/mman.h>

#include <gtest/gtest.h>

namespace {

// As the expected texts below show, %R is the address, %H, %D, %O and %B the byte in hex, decimal,
// octal and binary, %A its character, %n a line break and %t a tab.
const QString toolTipFormat = "Address: 0x%R%n------ Data -------%nHex:%t%H%nDec:%t%D%nOct:%t%O%nBin:%t%B%nAscii:%t%A";

// Byte i holds i wrapped to 8 bits, so in the first 256 bytes a byte's value is its offset.
QByteArray counting(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

class HexViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(640, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The centre of a byte's cell is where the mouse events below aim.
    QPoint centreOf(qint64 offset) { return view.byteRect(offset).center(); }

    HexView view;
};

TEST(HexToolTip, ExpandsEveryCodeOfTheFormat)
{
    // 0x41 is 65, octal 101, binary 01000001, character A; the width 8 pads 0x1A2B to 00001A2B.
    EXPECT_EQ(hexToolTipText(toolTipFormat, 0x1A2B, 8, 0x41, u'.'),
              "Address: 0x00001A2B\n------ Data -------\nHex:\t41\nDec:\t65\nOct:\t101\nBin:\t01000001\nAscii:\tA");
    // %% gives one %, the unknown %q is copied as it stands, and the unprintable 0x05 shows as the
    // given '.'.
    EXPECT_EQ(hexToolTipText("%A|%B|%H|%%|%q", 0, 8, 0x05, u'.'), ".|00000101|05|%|%q");
}

TEST(HexToolTip, OnlyPrintableAsciiIsShownAsItself)
{
    // The printable range is 0x20 to 0x7E; both ends and the bytes just outside them are checked.
    for (auto [byte, shown] :
         {std::pair{0x00, u'.'}, {0x1F, u'.'}, {0x20, u' '}, {0x7E, u'~'}, {0x7F, u'.'}, {0xFF, u'.'}})
        EXPECT_EQ(hexDisplayChar(byte, u'.'), QChar(shown)) << byte;
}

TEST_F(HexViewTest, WithoutDataThereIsNoSelectionOrTooltip)
{
    // -1 stands for no selection and for a point over no byte.
    EXPECT_EQ(view.selectionFirst(), -1);
    EXPECT_EQ(view.selectionLast(), -1);
    EXPECT_TRUE(view.toolTipText(0).isEmpty());
    EXPECT_EQ(view.offsetAt(QPoint(100, 5)), -1);
}

TEST_F(HexViewTest, StartsWithTheFirstByteSelected)
{
    view.setData(counting(64));
    EXPECT_EQ(view.selectionFirst(), 0);
    EXPECT_EQ(view.selectionLast(), 0);
}

TEST_F(HexViewTest, MouseDragSelectsInAddressOrder)
{
    view.setData(counting(256));
    QSignalSpy changed(&view, &HexView::selectionChanged);

    // Dragging from 0x13 back to 0x10 must still give first 0x10 and last 0x13, with one
    // selectionChanged for the drag carrying first and last.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centreOf(0x13));
    QTest::mouseMove(view.viewport(), centreOf(0x10));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centreOf(0x10));

    EXPECT_EQ(view.selectionFirst(), 0x10);
    EXPECT_EQ(view.selectionLast(), 0x13);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toLongLong(), 0x10);
    EXPECT_EQ(changed[0][1].toLongLong(), 0x13);

    // A click collapses the selection to the byte clicked.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0x25));
    EXPECT_EQ(view.selectionFirst(), 0x25);
    EXPECT_EQ(view.selectionLast(), 0x25);
}

TEST_F(HexViewTest, ShiftArrowsExtendTheSelectionWithinTheData)
{
    view.setData(counting(20));
    view.setFocus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(17));
    // From 17 in 20 bytes, three Shift+Right reach 18, 19, then stay at 19, the last byte.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.selectionFirst(), 17);
    EXPECT_EQ(view.selectionLast(), 19);
    // Up without Shift collapses the selection and moves a row of 16 up: 19 - 16 = 3.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.selectionFirst(), 3);
    EXPECT_EQ(view.selectionLast(), 3);
}

TEST_F(HexViewTest, TooltipDescribesTheByteUnderThePointer)
{
    view.setData(counting(256));
    // offsetAt must map a byte's centre back to that byte.
    const qint64 offset = view.offsetAt(centreOf(0x1F));
    ASSERT_EQ(offset, 0x1F);
    // 0x1F is 31, octal 37, and not printable, so its character is '.'.
    EXPECT_EQ(view.toolTipText(offset),
              "Address: 0x0000001F\n------ Data -------\nHex:\t1F\nDec:\t31\nOct:\t37\nBin:\t00011111\nAscii:\t.");
    EXPECT_TRUE(view.toolTipFont().fixedPitch());
    EXPECT_EQ(view.toolTipFont().pixelSize(), 11);

    // A real ToolTip event on the viewport must open QToolTip with the byte's text, whose text
    // also names the Fixedsys font.
    QHelpEvent hover(QEvent::ToolTip, centreOf(0x1F), view.viewport()->mapToGlobal(centreOf(0x1F)));
    QCoreApplication::sendEvent(view.viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Address: 0x0000001F\n------ Data -------\nHex:\t1F"))
        << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains("Fixedsys"));
    // Hidden so no later test finds a tooltip still open.
    QToolTip::hideText();
}

TEST_F(HexViewTest, BytesDifferingFromTheReferenceAreHighlighted)
{
    QByteArray data = counting(40);
    QByteArray reference = data;
    // The reference differs at 5 and is four bytes shorter, so offsets 36 to 39 lie beyond it.
    reference[5] = 'x';
    reference.truncate(36);
    view.setData(data, reference);
    // The selection is moved off byte 0 to 39, away from bytes 4 and 5 whose pixels are compared.
    view.setSelection(39, 39);

    EXPECT_TRUE(view.differs(5));
    EXPECT_FALSE(view.differs(4));
    EXPECT_TRUE(view.differs(36)) << "beyond the reference's end counts as different";
    EXPECT_NE(view.byteTextColor(5), view.byteTextColor(4));
    const QImage image = view.viewport()->grab().toImage();
    const QRect differing = view.byteRect(5);
    const QRect same = view.byteRect(4);
    // A pixel just inside the cell's top-left corner shows the highlight background.
    EXPECT_EQ(image.pixelColor(differing.left(), differing.top() + 1), view.byteBackground(5));
    EXPECT_NE(image.pixelColor(same.left(), same.top() + 1), view.byteBackground(5));

    view.setData(data, data);
    EXPECT_FALSE(view.differs(5));
    view.setData(data);
    EXPECT_FALSE(view.differs(39)) << "without a reference nothing is highlighted";
}

TEST_F(HexViewTest, SharesTheBytesItIsGiven)
{
    const QByteArray data = counting(4096);
    view.setData(data);
    view.viewport()->grab();
    // The view painted once first; the bytes must still be shared with it afterwards.
    EXPECT_FALSE(data.isDetached()) << "the view holds the same bytes, not a copy";
}

TEST_F(HexViewTest, ContextMenuOffersCopySelection)
{
    view.setData(counting(64));
    QSignalSpy opening(&view, &HexView::contextMenuOpening);
    QSignalSpy copy(&view, &HexView::copySelectionRequested);
    QStringList offered;
    // The zero timer fires inside the menu's own event loop, once the popup is active: it records
    // the actions, triggers the first and closes the menu.
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                offered << action->text();
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(3), view.viewport()->mapToGlobal(centreOf(3)));
    QCoreApplication::sendEvent(view.viewport(), &event);

    EXPECT_EQ(opening.count(), 1);
    EXPECT_EQ(offered, QStringList({"Copy Selection"}));
    EXPECT_EQ(copy.count(), 1);
}

// More rows than an int holds: address-only memory that reads as zeros and is never touched
// beyond the pages painted.
TEST_F(HexViewTest, ScrollsToTheEndOfDataWithMoreRowsThanAnIntHolds)
{
    // 2^35 + 5 bytes make (2^35 + 20) / 16 = 2^31 + 1 rows, two more than the largest int.
    const qint64 size = (qint64(1) << 35) + 5;
    // Read-only anonymous memory without reserved backing reads as zeros, so only pages painted
    // are ever touched.
    void *memory = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        GTEST_SKIP() << "no address space for the test";
    view.setData(static_cast<const unsigned char *>(memory), size);
    EXPECT_EQ(view.rowCount(), (size + 15) / 16);

    view.scrollToOffset(size - 1);
    // Scrolled to the end, the last page of rows fills the viewport.
    EXPECT_EQ(view.firstVisibleRow(), view.rowCount() - view.visibleRowCount());
    const QRect last = view.byteRect(size - 1);
    EXPECT_EQ(view.offsetAt(last.center()), size - 1);
    // The last offset is 2^35 + 4, 0x800000004, nine hex digits, one more than the eight the
    // address is padded to.
    EXPECT_TRUE(view.toolTipText(size - 1).startsWith("Address: 0x80000000"
                                                      "4\n"))
        << view.toolTipText(size - 1).toStdString();
    view.viewport()->grab();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(view.selectionLast(), size - 1);

    // The scroll bar's int range can't count these rows one by one; half its maximum must still
    // land in the middle third of the rows.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    EXPECT_GT(view.firstVisibleRow(), view.rowCount() / 3);
    EXPECT_LT(view.firstVisibleRow(), 2 * view.rowCount() / 3);
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(view.firstVisibleRow(), 0);
    // The view lets go of the memory before it is unmapped.
    view.clear();
    munmap(memory, size_t(size));
}

} // namespace

// The window is 100 pixels wide; the layout must still leave the view a whole row of 16 bytes and
// their characters.
TEST(HexViewSize, ALayoutNeverNarrowsItBelowAWholeRowWithItsCharacters)
{
    QWidget window;
    auto *view = new HexView;
    (new QHBoxLayout(&window))->addWidget(view);
    const QByteArray bytes = counting(4096);
    view->setData(bytes);
    window.resize(100, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The last byte of a row and its character are inside the viewport, with nothing to scroll.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->byteRect(15).right(), view->viewport()->width());
    // Eight pixels in from the viewport's right edge, on row 0, lies in the character column of
    // byte 15.
    EXPECT_EQ(view->offsetAt(QPoint(view->viewport()->width() - 8, view->byteRect(15).center().y())), 15)
        << "the character column of the row's last byte is on screen";
}
