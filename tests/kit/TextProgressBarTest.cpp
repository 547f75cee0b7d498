/*
 * Checks TextProgressBar's defaults, its percentage text and its colours, the colours read back
 * from a grab of a 200 by 20 bar.
 */
#include "kit/TextProgressBar.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TextProgressBar, StartsAtZeroOfAHundredAndStepsByOne)
{
    TextProgressBar bar;
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.step(), 1);
    EXPECT_EQ(bar.text(), "0%");
    bar.setValue(99);
    // Stepping twice from 99 stops at the maximum: the value ends at 100, not 101.
    bar.stepIt();
    bar.stepIt();
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(bar.text(), "100%");
}

TEST(TextProgressBar, TextIsThePercentageOfItsRange)
{
    TextProgressBar bar;
    bar.setRange(0, 17);
    bar.setValue(5);
    // 5 of 17 is about 29.4 percent, shown as "29%".
    EXPECT_EQ(bar.text(), "29%");
    bar.setRange(0, 0);
    EXPECT_EQ(bar.text(), "0%") << "an empty range divides by nothing";
    bar.setTextVisible(false);
    EXPECT_TRUE(bar.text().isEmpty());
}

TEST(TextProgressBar, DrawsADarkBlueBarOnWhite)
{
    TextProgressBar bar;
    bar.resize(200, 20);
    bar.setValue(50);
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 3), QColor(0, 0, 153));
    EXPECT_EQ(image.pixelColor(194, 3), QColor(255, 255, 255));

    // The text crosses the bar's edge, so it shows light on the bar and blue on the white part.
    bool lightOnBar = false;
    bool blueOnWhite = false;
    // At value 50 the bar's edge is near x = 100, so the scan looks left of 99 for light text on
    // the bar and right of 101 for blue text on white.
    for (int x = 60; x < 140; ++x) {
        for (int y = 2; y < 18; ++y) {
            const QColor c = image.pixelColor(x, y);
            lightOnBar |= x < 99 && c.red() > 128;
            blueOnWhite |= x > 101 && c.red() < 128 && c.blue() > 128;
        }
    }
    EXPECT_TRUE(lightOnBar);
    EXPECT_TRUE(blueOnWhite);
}

} // namespace
