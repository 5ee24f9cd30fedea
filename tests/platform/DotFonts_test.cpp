/*
 * Draws text into small white images through DotFonts and checks the result dot by dot. Each image
 * comes from blankCell, is drawn on by fonts.draw and is then read back through ink or inkBounds.
 * Two tests also take the vector outline from dotGothicOutline and hold it against the pixel grid,
 * one outline unit being one pixel of the cell. Tests on the DotGothic fixture are skipped where
 * that face is not installed, while the plain DotFonts tests run regardless.
 */
#include <gtest/gtest.h>

#include "platform/DotFonts.h"

#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

using Face = DotFonts::Face;

QImage blankCell()
{
    QImage cell(DotFonts::CellSize, DotFonts::CellSize, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so without the fill stray memory could read as ink.
    cell.fill(Qt::white);
    return cell;
}

// Only pure black counts. The mask drops the alpha byte, which RGB32 reads back as 0xFF, so
// 0xFF000000 is ink and a grey such as 0xFF010101 is not.
bool ink(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// Smallest rectangle around the black pixels. It grows by union from a null QRect, which adds
// nothing to a union, so a cell without ink gives an empty rectangle.
QRect inkBounds(const QImage &cell)
{
    QRect bounds;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (ink(cell, x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class DotGothic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (!fonts.hasDotGothic())
            GTEST_SKIP() << "DotGothic16 is not installed";
    }
    DotFonts fonts;
};

// The face is a dot design only if every pixel centre lies well inside or
// well outside the outline: then each design dot lights exactly one pixel,
// and moving the outline by a quarter pixel changes nothing.
TEST_F(DotGothic, EveryDotFallsOnExactlyOnePixel)
{
    const QString samples[] = {
        QStringLiteral("東"),
        QStringLiteral("京"),
        QStringLiteral("駅"),
        QStringLiteral("前"),
        QStringLiteral("系"),
        QStringLiteral("統"),
        QStringLiteral("選"),
        QStringLiteral("別"),
        QStringLiteral("中"),
        QStringLiteral("病"),
        QStringLiteral("院"),
        QStringLiteral("山"),
        QStringLiteral("申"),
        QStringLiteral("ア"),
        QStringLiteral("ウ"),
        QStringLiteral("あ"),
        QStringLiteral("う"),
        QStringLiteral("ｶﾞ"),
        QStringLiteral("AB"),
        QStringLiteral("xy"),
        QStringLiteral("09"),
        QStringLiteral("１"),
        QStringLiteral("Ｚ"),
        QStringLiteral("（"),
        QStringLiteral("【"),
        QStringLiteral("→"),
        QStringLiteral("～"),
        QStringLiteral("。"),
        QStringLiteral("丨"),
    };
    // Each cell pixel becomes 8 x 8 fine pixels. Fine pixels 2 to 5 have their centres at 2.5/8 to
    // 5.5/8 of the way across, so they sample around the middle and leave out the borders, where
    // an outline edge may lie.
    constexpr int Fine = 8;
    for (const QString &text : samples) {
        SCOPED_TRACE(text.toStdString());
        QImage cell = blankCell();
        fonts.draw(cell, Face::Gothic, false, QPoint(0, 0), text);

        const QPainterPath outline = fonts.dotGothicOutline(QPoint(0, 0), text);
        ASSERT_FALSE(outline.isEmpty());
        // The literal 16 here and in the loops is the side of the cell, so it has to agree with
        // DotFonts::CellSize.
        QImage fine(16 * Fine, 16 * Fine, QImage::Format_RGB32);
        fine.fill(Qt::white);
        {
            // The inner scope ends the painter before the fine image is read. Antialiasing stays
            // off so that each fine pixel is either black or white.
            QPainter p(&fine);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.scale(Fine, Fine);
            p.fillPath(outline, Qt::black);
        }
        int dots = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool lit = ink(cell, x, y);
                dots += lit;
                // The middle of the pixel, a quarter pixel each way.
                for (int fy = 2; fy < 6; ++fy)
                    for (int fx = 2; fx < 6; ++fx)
                        ASSERT_EQ(ink(fine, x * Fine + fx, y * Fine + fy), lit)
                            << "pixel " << x << "," << y;
                // ink reports grey as unlit, so the comparison above would let it pass as white;
                // this check tells them apart.
                const QRgb c = cell.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << "grey at " << x << "," << y;
            }
        }
        // Two blank renderings would agree everywhere, so some ink is required.
        EXPECT_GT(dots, 0);
    }
}

// Every stroke edge of the outline lies at least 0.3 px from the nearest pixel
// centre, across the kana, a spread of kanji, the letters and digits: so no
// dot can light two pixels or none, whatever the rasteriser's rounding.
TEST_F(DotGothic, StrokeEdgesStayClearOfPixelCentres)
{
    QStringList texts;
    for (char16_t u = 0x3041; u < 0x3097; ++u)
        texts.append(QString(QChar(u)));
    for (char16_t u = 0x30A1; u < 0x30FB; ++u)
        texts.append(QString(QChar(u)));
    // A step of 13 takes 1608 code points from the kanji block, which keeps the run short.
    for (char16_t u = 0x4E00; u < 0x9FA0; u += 13)
        texts.append(QString(QChar(u)));
    for (char16_t u = 0xFF10; u < 0xFF5B; ++u)
        texts.append(QString(QChar(u)));
    // Half-width characters go in pairs, from "!" with its neighbour up to "}~", so that the right
    // half of the cell is tested too.
    for (char16_t u = 0x21; u < 0x7F; u += 2)
        texts.append(QString(QChar(u)) + QChar(u + 1));
    int checked = 0;
    // No coordinate can be further than 0.5 from a pixel centre, so the search for the minimum
    // starts there.
    double worst = 0.5;
    QString worstText;
    for (const QString &text : texts) {
        const QPainterPath outline = fonts.dotGothicOutline(QPoint(0, 0), text);
        if (outline.isEmpty())
            continue; // not in the face; drawn by the fallback
        ++checked;
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            for (double t : {e.x, e.y}) {
                // Pixel centres lie at n + 0.5. An edge at 3.1 gives 0.4, one at 4.0 gives the
                // full 0.5 and one at 3.5 gives 0. Using floor keeps this right for negative
                // coordinates.
                const double margin = std::abs(t - std::floor(t) - 0.5);
                if (margin < worst) {
                    worst = margin;
                    worstText = text;
                }
            }
        }
    }
    // Characters without an outline are skipped above, so this guards against passing with hardly
    // anything measured.
    EXPECT_GT(checked, 500);
    EXPECT_GE(worst, 0.3) << "closest edge in " << worstText.toStdString();
}

TEST_F(DotGothic, StrokesAreOneDotAndKanjiFillTheCell)
{
    QImage bar = blankCell();
    fonts.draw(bar, Face::Gothic, false, QPoint(0, 0), QStringLiteral("丨"));
    const QRect barBounds = inkBounds(bar);
    EXPECT_EQ(barBounds.width(), 1);
    EXPECT_EQ(barBounds.height(), 15);

    QImage east = blankCell();
    fonts.draw(east, Face::Gothic, false, QPoint(0, 0), QStringLiteral("東"));
    // The glyph spans columns and rows 0 to 14; the last column and row stay white, which keeps
    // neighbouring cells apart.
    EXPECT_EQ(inkBounds(east), QRect(0, 0, 15, 15));

    // Two half-width letters stand side by side, eight dots each.
    QImage pair = blankCell();
    fonts.draw(pair, Face::Gothic, false, QPoint(0, 0), QStringLiteral("II"));
    QImage one = blankCell();
    fonts.draw(one, Face::Gothic, false, QPoint(0, 0), QStringLiteral("I"));
    QImage shifted = blankCell();
    fonts.draw(shifted, Face::Gothic, false, QPoint(8, 0), QStringLiteral("I"));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(ink(pair, x, y), ink(one, x, y) || ink(shifted, x, y));
}

TEST_F(DotGothic, OffsetMovesTheGlyphByWholeDots)
{
    QImage at = blankCell();
    fonts.draw(at, Face::Gothic, false, QPoint(0, 0), QStringLiteral("。"));
    QImage moved = blankCell();
    fonts.draw(moved, Face::Gothic, false, QPoint(10, -10), QStringLiteral("。"));
    const QRect a = inkBounds(at);
    ASSERT_FALSE(a.isEmpty());
    // The full stop lies in the lower left and moves to the upper right, whole.
    EXPECT_LT(a.right(), 8);
    EXPECT_GT(a.top(), 8);
    // Equal bounds also show that nothing was clipped: to stay inside 16 dots after the move, the
    // glyph must end by column 5 and start no higher than row 10.
    EXPECT_EQ(inkBounds(moved), a.translated(10, -10));
}

TEST(DotFonts, BothFacesDrawPureBlackAndBoldWidensToTheRight)
{
    DotFonts fonts;
    for (Face face : {Face::Gothic, Face::Mincho}) {
        SCOPED_TRACE(fonts.familyName(face).toStdString());
        QImage plain = blankCell();
        fonts.draw(plain, face, false, QPoint(0, 0), QStringLiteral("駅"));
        QImage bold = blankCell();
        fonts.draw(bold, face, true, QPoint(0, 0), QStringLiteral("駅"));
        int plainDots = 0;
        int boldDots = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb c = plain.pixel(x, y) & 0xFFFFFF;
                EXPECT_TRUE(c == 0 || c == 0xFFFFFF);
                plainDots += ink(plain, x, y);
                boldDots += ink(bold, x, y);
                // Bold must keep each plain dot and also blacken its right neighbour. A dot in
                // column 15 has no neighbour inside the cell, hence the bounds check before
                // reading x + 1.
                if (ink(plain, x, y)) {
                    EXPECT_TRUE(ink(bold, x, y));
                    if (x + 1 < 16) {
                        EXPECT_TRUE(ink(bold, x + 1, y));
                    }
                }
            }
        }
        // The floor of 20 dots rejects a blank or nearly blank glyph, for which the loop above
        // would check little.
        EXPECT_GT(plainDots, 20);
        EXPECT_GT(boldDots, plainDots);
    }
}

TEST(DotFonts, MinchoIsIpaMinchoAndEmptyTextDrawsNothing)
{
    DotFonts fonts;
    // There is no skip here, so the test fails where another family stands in for the Mincho face.
    EXPECT_EQ(fonts.familyName(Face::Mincho), QStringLiteral("IPAMincho"));
    QImage cell = blankCell();
    fonts.draw(cell, Face::Mincho, false, QPoint(0, 0), QString());
    fonts.draw(cell, Face::Gothic, true, QPoint(0, 0), QString());
    EXPECT_TRUE(inkBounds(cell).isEmpty());
}

} // namespace
