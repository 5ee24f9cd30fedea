/*
 * Checks where a window is put when its saved position may lie off the screens, and the conversion
 * between pixels and twips.
 */
#include <gtest/gtest.h>

#include "platform/WindowPlacement.h"

TEST(WindowPlacementTest, AWindowStaysWhereItIsUnlessNoScreenShowsAnyOfIt)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QList<QRect> screens = {left, right};
    // A window that shows anywhere keeps its position. Otherwise it is moved just inside the
    // screen given last: x 4000 becomes 1920 - 300 = 1620 while y 500 already fits, and y 1100
    // becomes 1080 - 200 = 880.
    struct Case
    {
        const char *what;
        QRect window;
        QPoint expected;
    } cases[] = {
        {"on the primary screen", {100, 50, 300, 200}, {100, 50}},
        {"on the second screen", {2500, 900, 300, 200}, {2500, 900}},
        {"partly off the left edge", {-250, 10, 300, 200}, {-250, 10}},
        {"negative, as the bottom-right rule gives on a small screen", {-5, -5, 300, 200},
            {-5, -5}},
        {"beyond the right of a larger desktop", {4000, 500, 300, 200}, {1620, 500}},
        {"below every screen", {100, 1100, 300, 200}, {100, 880}},
        {"far up and left", {-9000, -9000, 300, 200}, {0, 0}},
        {"larger than the screen keeps its corner on it", {5000, 5000, 2500, 1500}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::keepOnScreen(c.window, screens, left), c.expected) << c.what;
}

TEST(WindowPlacementTest, TwipsAreFifteenToThePixel)
{
    EXPECT_EQ(WindowPlacement::toTwips(-40), -600);
    EXPECT_EQ(WindowPlacement::toPixels(600), 40);
    EXPECT_EQ(WindowPlacement::toPixels(607), 40);
    // 608 / 15 is 40.53 and rounds up, while 607 / 15 is 40.47 and rounds down.
    EXPECT_EQ(WindowPlacement::toPixels(608), 41);
    EXPECT_EQ(WindowPlacement::toPixels(-608), -41);
    // The product would overflow an int, so it stays at the largest value.
    EXPECT_EQ(WindowPlacement::toTwips(0x7FFFFFFF), 0x7FFFFFFF);
}
