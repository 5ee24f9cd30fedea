/*
 * Checks how a board is placed on a video canvas and how the frame is then drawn. A canvas name is
 * parsed into a size, the placement takes the largest whole scale that fits and leaves a band for
 * the caption, and CanvasFrame paints by that placement. The layout tests compare numbers, the
 * frame tests pixels.
 */
#include "record/CanvasFrame.h"
#include "record/CanvasLayout.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

TEST(CanvasLayoutTest, EachPresetTakesTheBoardAtTheLargestWholeScaleCentred)
{
    struct Case
    {
        const char *canvas;
        QSize board;
        int scale;
        QRect place;
    };
    // For 600 × 200 on 1920 × 1080 the width allows 3 and the height 5, so the scale is 3. The
    // board becomes 1800 × 600, with (1920 - 1800) / 2 = 60 at the left and 240 above. A board one
    // pixel too wide gets scale 0 and an empty place.
    const Case cases[] = {
        {"1080p", {600, 200}, 3, {60, 240, 1800, 600}},
        {"2160p", {600, 200}, 6, {120, 480, 3600, 1200}},
        {"upright", {600, 200}, 1, {240, 860, 600, 200}},
        // The height, not the width, can be what limits the scale.
        {"1080p", {300, 400}, 2, {660, 140, 600, 800}},
        {"1920x1080", {1920, 1080}, 1, {0, 0, 1920, 1080}},
        {"1080p", {1921, 100}, 0, {}},
    };
    for (const Case &c : cases) {
        const std::optional<QSize> canvas = CanvasLayout::parse(QString::fromLatin1(c.canvas));
        ASSERT_TRUE(canvas) << c.canvas;
        const CanvasLayout::Placement p = CanvasLayout::place(c.board, *canvas);
        EXPECT_EQ(p.scale, c.scale) << c.canvas;
        EXPECT_EQ(p.board, c.place) << c.canvas;
    }
}

TEST(CanvasLayoutTest, OnlyPresetsAndEvenSidesInRangeAreCanvases)
{
    EXPECT_EQ(CanvasLayout::parse(QStringLiteral("1080p")), QSize(1920, 1080));
    EXPECT_EQ(CanvasLayout::parse(QStringLiteral("2160P")), QSize(3840, 2160));
    EXPECT_EQ(CanvasLayout::parse(QStringLiteral("upright")), QSize(1080, 1920));
    EXPECT_EQ(CanvasLayout::parse(QStringLiteral("1280x720")), QSize(1280, 720));
    // 1281 is odd, two lack a side, 8000x100 and 14x14 are even but out of range, and 720p is no
    // preset.
    for (const char *bad : {"1281x720", "1280x", "x720", "8000x100", "14x14", "-2x4", "720p", ""})
        EXPECT_FALSE(CanvasLayout::parse(QString::fromLatin1(bad))) << bad;
}

TEST(CanvasLayoutTest, TheCaptionGoesInTheWiderFreeBand)
{
    // A wide board leaves its band below; a tall one leaves it at the side.
    const CanvasLayout::Placement wide = CanvasLayout::place({600, 200}, {1920, 1080});
    // At scale 3 the board ends at 240 + 600 = 840, leaving 240 rows below against 60 columns at
    // the side.
    EXPECT_EQ(wide.caption, QRect(0, 840, 1920, 240));
    const CanvasLayout::Placement tall = CanvasLayout::place({200, 1000}, {1920, 1080});
    // At scale 1 the board ends at 860 + 200 = 1060, leaving 860 columns at the side against 40
    // rows below.
    EXPECT_EQ(tall.caption, QRect(1060, 0, 860, 1080));
}

TEST(CanvasFrameTest, TheBoardIsEnlargedSharpOnTheGroundWithTheCaptionInTheFreeBand)
{
    QImage board(60, 20, QImage::Format_RGB32);
    board.fill(Qt::black);
    // Single marked pixels in opposite corners show up any smoothing, shift or flip.
    board.setPixelColor(0, 0, Qt::yellow);
    board.setPixelColor(59, 19, Qt::red);
    CanvasFrame::Style style;
    style.size = {320, 180};
    style.colour = QColor(0x20, 0x30, 0x40);
    // Made before the caption is set, and must stay without one although `style` changes
    // afterwards.
    const CanvasFrame plain(style, board.size());
    style.caption = QStringLiteral("系統 7　終点ゆき");
    const CanvasFrame captioned(style, board.size());
    ASSERT_TRUE(plain.fits());
    // 320 / 60 gives 5 and 180 / 20 gives 9, so the width decides.
    ASSERT_EQ(plain.placement().scale, 5);
    const QImage a = plain.compose(board);
    const QImage b = captioned.compose(board);
    ASSERT_EQ(a.size(), QSize(320, 180));
    const QRect at = plain.placement().board;
    EXPECT_EQ(a.copy(at), board.scaled(board.size() * 5, Qt::IgnoreAspectRatio,
                              Qt::FastTransformation).convertToFormat(a.format()));
    EXPECT_EQ(a.pixelColor(at.topLeft() - QPoint(1, 1)), style.colour);
    EXPECT_EQ(b.copy(at), a.copy(at));
    // Text is there, in the band below the board, in a light colour.
    const QRect band = captioned.placement().caption;
    int lit = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            EXPECT_EQ(a.pixelColor(x, y), style.colour);
            // The ground's lightness is 48, far below 200, so only the caption's pixels are
            // counted.
            lit += b.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
}

TEST(CanvasFrameTest, APictureCoversTheWholeGround)
{
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    CanvasFrame::Style style;
    style.size = {64, 64};
    style.picture = picture;
    const QImage frame = CanvasFrame(style, {10, 10}).compose(QImage(10, 10, QImage::Format_RGB32));
    // The 10 × 10 board grows to 60 × 60 and leaves a border of 2, so the corners show the ground.
    // A 4:1 picture merely fitted into the square would not reach them.
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 63), QPoint(0, 63), QPoint(63, 0)})
        EXPECT_EQ(frame.pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();
}

} // namespace
