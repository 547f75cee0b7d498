/*
 * Checks ResultLabel, a QLabel whose accessible name follows its text and whose accessible
 * description is the caption given at construction. It also checks that the label shows its text
 * as plain text and that it can reserve width for a set of texts so they later fit without a
 * relayout. showsWhole judges the fit by measuring the text in the label's font against the
 * contents width less both margins.
 */
#include "kit/ResultLabel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString accessible(QWidget *widget, QAccessible::Text kind)
{
    return QAccessible::queryAccessibleInterface(widget)->text(kind);
}

bool showsWhole(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    return metrics.horizontalAdvance(label->text()) <= label->contentsRect().width() - 2 * label->margin();
}

TEST(ResultLabel, ScreenReadersReadTheResultNamedByItsCaption)
{
    ResultLabel label(QStringLiteral("Ready"), QStringLiteral("PACK-3"));
    EXPECT_EQ(accessible(&label, QAccessible::Name), "Ready");
    EXPECT_EQ(accessible(&label, QAccessible::Description), "PACK-3");
    label.setText(QStringLiteral("Program Complete  → OK!"));
    EXPECT_EQ(accessible(&label, QAccessible::Name), "Program Complete  → OK!");
}

TEST(ResultLabel, ReservedTextsFitWithoutChangingTheWindowAndLongerOnesWidenIt)
{
    QWidget window;
    auto *label = new ResultLabel(QStringLiteral("0"), QStringLiteral("Total"));
    QFont big = label->font();
    big.setPixelSize(20);
    big.setBold(true);
    label->setFont(big);
    label->reserveRoomFor({QStringLiteral("4294967295"), QStringLiteral("Flash Erase All Complete  → ERROR!")});
    auto *row = new QHBoxLayout(&window);
    row->addWidget(label);
    row->addWidget(new QLabel(QStringLiteral("beside")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Shrinking the window to its minimum size means any later growth must come from the label's
    // own minimum width.
    window.resize(window.minimumSize());
    const QSize size = window.size();

    label->setText(QStringLiteral("Flash Erase All Complete  → ERROR!"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsWhole(label));
    EXPECT_EQ(window.size(), size);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 20);

    // A text wider than any reserved one raises the label's minimum, so the layout widens the
    // window to show the text whole.
    label->setText(QStringLiteral("Flash Erase All Complete  → ERROR! and then some more"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsWhole(label));
    EXPECT_GT(window.width(), size.width());
}

TEST(ResultLabel, RoomReservedBeforeAFontChangeGrowsWithTheFont)
{
    ResultLabel label(QStringLiteral("0"), QStringLiteral("Total"));
    const QString widest = QStringLiteral("Flash Erase All Complete  → ERROR!");
    label.reserveRoomFor({widest});
    const int before = label.minimumSizeHint().width();
    QFont big = label.font();
    // Tripling the pixel size must at least double the minimum width, so the reserved room is
    // measured again in the new font instead of kept in the old font's pixels.
    big.setPixelSize(3 * QFontInfo(big).pixelSize());
    label.setFont(big);
    EXPECT_GE(label.minimumSizeHint().width(), 2 * before);
    label.resize(label.sizeHint());
    label.setText(widest);
    EXPECT_TRUE(showsWhole(&label));
}

TEST(ResultLabel, ShowsTagsAsText)
{
    ResultLabel label(QStringLiteral("<b>x</b>.bin"), QStringLiteral("Message"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

} // namespace
