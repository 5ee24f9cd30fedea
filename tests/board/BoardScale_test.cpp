#include "board/BoardScale.h"

#include <gtest/gtest.h>

namespace {

const QSize Board(563, 234);

} // namespace

TEST(BoardScale, FitPicksTheLargestWholeFactorThatFits)
{
    struct
    {
        QSize area;
        int factor;
    } const cases[] = {
        {{563, 234}, 1},
        {{1125, 468}, 1}, // one pixel short of twice across
        {{1126, 467}, 1}, // one pixel short of twice down
        {{1126, 468}, 2},
        {{1920, 1080}, 3}, // the width decides
        {{3840, 2160}, 6},
        {{1700, 300}, 1}, // the height decides
        {{400, 200}, 1}, // smaller than the board: its own size, cut off
        {{0, 0}, 1},
        {{10000, 10000}, BoardScale::MaxFactor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        EXPECT_EQ(BoardScale::fitFactor(c.area, Board), c.factor);
    }
}

TEST(BoardScale, ThePictureIsCentredOnWholePixels)
{
    struct
    {
        QSize area;
        int factor;
        QRect placed;
    } const cases[] = {
        {{1920, 1080}, 3, {QPoint(115, 189), QSize(1689, 702)}},
        {{1126, 468}, 2, {QPoint(0, 0), QSize(1126, 468)}},
        {{1127, 469}, 2, {QPoint(0, 0), QSize(1126, 468)}}, // the odd pixel goes right and down
        {{400, 200}, 1, {QPoint(-82, -17), QSize(563, 234)}}, // sticks out on both sides
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        EXPECT_EQ(BoardScale::placement(c.area, Board, c.factor), c.placed);
    }
}

TEST(BoardScale, ViewAndPictureRectanglesMapOntoEachOther)
{
    const QRect placed(QPoint(10, 20), Board * 4);
    struct
    {
        QRect view;
        QRect source;
    } const cases[] = {
        {{10, 20, 4, 4}, {0, 0, 1, 1}},
        // A view rectangle that cuts pixels takes every pixel it touches.
        {{13, 23, 2, 2}, {0, 0, 2, 2}},
        {{0, 0, 15, 25}, {0, 0, 2, 2}}, // left of and above the picture
        {placed, {QPoint(0, 0), Board}}, {{5000, 5000, 10, 10}, {}}, // beyond the picture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.x() << "," << c.view.y());
        EXPECT_EQ(BoardScale::sourceRect(c.view, placed, 4), c.source);
    }
    EXPECT_EQ(BoardScale::viewRect(QRect(28, 21, 35, 192), placed, 4),
        QRect(10 + 112, 20 + 84, 140, 768));
}
