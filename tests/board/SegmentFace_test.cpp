/*
 * Draws a segment digit face into images and checks the result pixel by pixel. One helper paints
 * text over a plain background, a second collects the changed pixels into a set, and the tests
 * compare such sets with the face's own segment rectangles, with the pixels of an "8" or with one
 * another. The sets are in device pixels, while cell sizes and text positions are given before the
 * ratio is applied, so image and face must share one ratio. The remaining tests check the size
 * table, the text widths and the readable text without drawing.
 */
#include <gtest/gtest.h>

#include "board/SegmentFace.h"

#include <QSet>

#include <cmath>

namespace {

// Both colours are fully opaque because QImage::pixel() reports alpha 0xFF for an RGB32 image.
// With another alpha, no pixel read back would equal the constant.
constexpr QRgb Back = 0xFF808080;
constexpr QRgb Ink = 0xFFF8D272;

struct FaceCase
{
    qint16 style;
    qint16 size;
    qreal scale;
};

// Three styles, four sizes and two ratios make 24 combinations. Ratio 1.5 is left to the crispness
// test, which adds it itself.
QList<FaceCase> everyFace()
{
    QList<FaceCase> all;
    for (qint16 style = 0; style < 3; ++style)
        for (qint16 size = 0; size < 4; ++size)
            for (qreal scale : {1.0, 2.0})
                all.append({style, size, scale});
    return all;
}

std::string describe(const FaceCase &c)
{
    return "style " + std::to_string(c.style) + " size " + std::to_string(c.size) + " scale "
        + std::to_string(c.scale);
}

// One digit position of the face, drawn as the widget draws it (y = -1).
QImage cell(const SegmentFace &face, QStringView text, QImage::Format format = QImage::Format_RGB32)
{
    const SegmentFace::SizeClass sc = SegmentFace::sizeClass(face.size());
    // The cell size is multiplied by the ratio to get device pixels: one character of size 1 at
    // ratio 2 needs 17 * 2 by 26 * 2, so 34 x 52. At ratio 1.5 the width of 25.5 is rounded to 26.
    QImage image((QSizeF(sc.cellWidth * text.size(), sc.height) * face.scale()).toSize(), format);
    image.setDevicePixelRatio(face.scale());
    // A new QImage holds undefined pixels, so it has to be filled before drawing. The fill must be
    // Back, since inked() counts whatever differs from it.
    image.fill(Back);
    face.drawText(image, 0, -1, text, Ink);
    return image;
}

// Coordinates are those of the image's own pixels, whatever its device pixel ratio. A pixel counts
// as soon as it is not exactly Back, so a half-blended edge would be included too.
QSet<QPoint> inked(const QImage &image)
{
    QSet<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Back)
                points.insert({x, y});
    return points;
}

TEST(SegmentFaceTest, SizeClassesAndFaceNames)
{
    struct Case
    {
        qint16 size;
        int width, height, points;
    };
    // Sizes 4 and -1 lie just outside the table on either side and fall back to the values of size
    // 0.
    const Case cases[] = {{0, 13, 20, 18}, {1, 17, 26, 24}, {2, 19, 29, 27}, {3, 11, 15, 14},
        {4, 13, 20, 18}, {-1, 13, 20, 18}};
    for (const Case &c : cases) {
        const SegmentFace::SizeClass sc = SegmentFace::sizeClass(c.size);
        EXPECT_EQ(sc.cellWidth, c.width) << c.size;
        EXPECT_EQ(sc.height, c.height) << c.size;
        EXPECT_EQ(sc.pointSize, c.points) << c.size;
    }
    EXPECT_EQ(SegmentFace::faceName(0), QStringLiteral("M_DegitA"));
    EXPECT_EQ(SegmentFace::faceName(1), QStringLiteral("M_DegitB"));
    EXPECT_EQ(SegmentFace::faceName(2), QStringLiteral("M_DegitC"));
    EXPECT_EQ(SegmentFace::faceName(3), QStringLiteral("M_DegitA"));
    EXPECT_EQ(SegmentFace::faceName(-1), QStringLiteral("M_DegitA"));
}

TEST(SegmentFaceTest, OneAdvanceWithTheSpacingIsOneDigitPosition)
{
    for (qint16 size = 0; size < 4; ++size) {
        const int cellWidth = SegmentFace::sizeClass(size).cellWidth;
        for (int charExtra : {0, 1}) {
            // The spacing is taken out of the advance, so that advance plus spacing is one cell.
            // For size 1 and a spacing of 1 the advance is 16, one character still measures 17 and
            // three measure 51.
            const SegmentFace face(1, size, charExtra == 0, charExtra, 1.0);
            EXPECT_EQ(face.advance(), cellWidth - charExtra) << size;
            EXPECT_EQ(face.textWidth(u"8"), cellWidth) << size;
            EXPECT_EQ(face.textWidth(u" 8-"), 3 * cellWidth) << size;
            EXPECT_EQ(face.textWidth(u""), 0);
        }
    }
}

TEST(SegmentFaceTest, EightLightsSevenSeparateSegmentsInsideItsPosition)
{
    for (const FaceCase &c : everyFace()) {
        for (bool bold : {true, false}) {
            const SegmentFace face(c.style, c.size, bold, bold ? 0 : 1, c.scale);
            const QImage eight = cell(face, u"8");
            // Pixels of the segments handled so far. Each segment is checked against it before
            // being added, so an overlap between two segments is found whichever pair it is.
            QSet<QPoint> seen;
            for (int segment = 0; segment < SegmentFace::SegmentCount; ++segment) {
                QSet<QPoint> pixels;
                // QRect's bottom() and right() are the last row and column inside the rectangle,
                // hence the <= in both loops.
                for (const QRect &r : face.segmentRects(segment))
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            pixels.insert({x, y + int(std::lround(-c.scale))});
                EXPECT_FALSE(pixels.isEmpty()) << describe(c) << " segment " << segment;
                EXPECT_FALSE(pixels.intersects(seen)) << describe(c) << " segment " << segment;
                seen.unite(pixels);
            }
            // Nothing of the "8" is cut off by its own position, and it is
            // exactly the union of its segments.
            EXPECT_EQ(inked(eight), seen) << describe(c);
            // A visible gap keeps neighbouring positions apart.
            for (const QPoint &p : seen) {
                // The outermost column and row on each side must stay background. Positions stand
                // edge to edge, so ink there could touch the neighbour's.
                EXPECT_GT(p.x(), 0) << describe(c);
                EXPECT_LT(p.x(), eight.width() - 1) << describe(c);
                EXPECT_GT(p.y(), 0) << describe(c);
                EXPECT_LT(p.y(), eight.height() - 1) << describe(c);
            }
        }
    }
}

TEST(SegmentFaceTest, EveryGlyphLightsPartOfTheEightAndTheBlankNothing)
{
    const QString glyphs = SegmentFace::glyphCharacters();
    for (const char *required : {"0123456789", "-"})
        for (QChar ch : QString::fromLatin1(required))
            EXPECT_TRUE(glyphs.contains(ch)) << ch.toLatin1();
    for (const FaceCase &c : everyFace()) {
        const SegmentFace face(c.style, c.size, true, 0, c.scale);
        const QSet<QPoint> eight = inked(cell(face, u"8"));
        for (QChar ch : glyphs) {
            const QSet<QPoint> lit = inked(cell(face, QStringView(&ch, 1)));
            EXPECT_FALSE(lit.isEmpty()) << describe(c) << " " << ch.toLatin1();
            // QSet::contains() with a set asks for a subset: no glyph may light a pixel that the
            // "8" leaves dark.
            EXPECT_TRUE(eight.contains(lit)) << describe(c) << " " << ch.toLatin1();
            // The "8" is among the glyphs and equals itself, so the strictly smaller count is
            // asked of the others only.
            if (ch != QLatin1Char('8')) {
                EXPECT_LT(lit.size(), eight.size()) << describe(c) << " " << ch.toLatin1();
            }
        }
        // A space, and characters the face has no glyph for, leave the cell untouched.
        for (QChar ch : QStringLiteral(" .?あ"))
            EXPECT_TRUE(inked(cell(face, QStringView(&ch, 1))).isEmpty()) << describe(c);
    }
}

TEST(SegmentFaceTest, DigitsAreTellApartInEveryFace)
{
    for (const FaceCase &c : everyFace()) {
        const SegmentFace face(c.style, c.size, true, 0, c.scale);
        QList<QSet<QPoint>> seen;
        for (QChar ch : QStringLiteral("0123456789-")) {
            const QSet<QPoint> lit = inked(cell(face, QStringView(&ch, 1)));
            // Comparing with the earlier glyphs is enough, as each pair is met once when its later
            // member is drawn. Styles that leave segments out of 6 or 9 must still pass here.
            EXPECT_FALSE(seen.contains(lit)) << describe(c) << " " << ch.toLatin1();
            seen.append(lit);
        }
    }
}

TEST(SegmentFaceTest, TheThreeFacesHaveTheirOwnShapes)
{
    // Joins the rectangles of a segment into one. The start value is a null QRect, which adds
    // nothing to a union.
    auto bounds = [](const SegmentFace &face, int segment) {
        QRect all;
        for (const QRect &r : face.segmentRects(segment))
            all |= r;
        return all;
    };
    const SegmentFace slanted(0, 1, true, 0, 2.0), upright(1, 1, true, 0, 2.0),
        narrow(2, 1, true, 0, 2.0);
    // The slanted face leans right: its top bar starts right of its bottom bar.
    EXPECT_GT(bounds(slanted, SegmentFace::SegA).left(), bounds(slanted, SegmentFace::SegD).left());
    EXPECT_EQ(bounds(upright, SegmentFace::SegA).left(), bounds(upright, SegmentFace::SegD).left());
    // The narrow face is narrower than the upright one.
    const int uprightWidth
        = bounds(upright, SegmentFace::SegB).right() - bounds(upright, SegmentFace::SegF).left();
    const int narrowWidth
        = bounds(narrow, SegmentFace::SegB).right() - bounds(narrow, SegmentFace::SegF).left();
    // Whole-number form of "less than four fifths": against an upright width of 25, a narrow width
    // of 19 passes (95 < 100) and 20 does not.
    EXPECT_LT(narrowWidth * 5, uprightWidth * 4);
    // The narrow face draws 6 and 9 without their tails.
    EXPECT_FALSE(SegmentFace::segmentMask(u'6', 2) & (1 << SegmentFace::SegA));
    // The mask has one bit per segment, at the segment's index. The other styles are tested for
    // the same bits to show that the missing tails belong to style 2 alone.
    EXPECT_TRUE(SegmentFace::segmentMask(u'6', 1) & (1 << SegmentFace::SegA));
    EXPECT_FALSE(SegmentFace::segmentMask(u'9', 2) & (1 << SegmentFace::SegD));
    EXPECT_TRUE(SegmentFace::segmentMask(u'9', 0) & (1 << SegmentFace::SegD));
}

TEST(SegmentFaceTest, CrispAtEveryRatioAndTheSameThroughAPainter)
{
    // Ratio 1.5 is the hard case: the 17-wide cell becomes 25.5 device pixels, so edges can fall
    // between pixels, where a painter would be tempted to blend.
    for (qreal scale : {1.0, 1.5, 2.0}) {
        for (qint16 style = 0; style < 3; ++style) {
            const SegmentFace face(style, 1, true, 0, scale);
            const QImage direct = cell(face, u"-1234567890");
            // Only the two colours: no smoothed edge anywhere.
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x)
                    ASSERT_TRUE(direct.pixel(x, y) == Back || direct.pixel(x, y) == Ink)
                        << scale << " " << style << " at " << x << "," << y;
            // An image of another format is drawn through a painter; it must
            // come out pixel for pixel the same.
            const QImage painted = cell(face, u"-1234567890", QImage::Format_RGB888)
                                       .convertToFormat(QImage::Format_RGB32);
            // QImage's comparison needs equal formats, which is why the painted image was
            // converted back to RGB32. It does not look at the ratio, so that is checked
            // separately.
            EXPECT_EQ(painted, direct) << scale << " " << style;
            EXPECT_EQ(painted.devicePixelRatio(), scale);
        }
    }
}

TEST(SegmentFaceTest, TheHigherRatioDrawsFinerNotJustLarger)
{
    // At ratio 2 the face is drawn from its shapes again, not a doubled copy
    // of ratio 1: the slanted face then has more steps along its edges.
    const SegmentFace one(0, 1, true, 0, 1.0), two(0, 1, true, 0, 2.0);
    const QImage small = cell(one, u"8");
    // Fast transformation repeats pixels without blending, so 17 x 26 becomes an exact 34 x 52
    // copy with each pixel doubled both ways.
    const QImage doubled
        = small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage fine = cell(two, u"8");
    fine.setDevicePixelRatio(1);
    QImage plainDoubled = doubled;
    plainDoubled.setDevicePixelRatio(1);
    EXPECT_NE(fine, plainDoubled);
    // With equal sizes, the inequality above can only come from the pixels themselves.
    EXPECT_EQ(fine.size(), plainDoubled.size());
}

TEST(SegmentFaceTest, DrawingStaysInsideTheImage)
{
    const SegmentFace face(0, 2, true, 0, 2.0);
    // The image is 20 x 10 before the ratio, but a size 2 cell is 19 x 29. Five of them from x =
    // -15 reach to 80, so the text is cut on the left, the right and the bottom.
    QImage image(QSize(20, 10) * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Back);
    // Starting left of the image and running past its right edge.
    face.drawText(image, -15, -1, u"88888", Ink);
    EXPECT_FALSE(inked(image).isEmpty());
    QImage empty;
    face.drawText(empty, 0, 0, u"8", Ink); // no crash on a null image
}

TEST(SegmentFaceTest, VisibleTextReadsWhatTheSegmentsShow)
{
    struct Case
    {
        QString text, visible;
    };
    // Blanks at both ends are dropped, but one between digits stays: the point in "1.5" lights
    // nothing and so reads as a space, which keeps the digits apart.
    const Case cases[] = {
        {QStringLiteral("123"), QStringLiteral("123")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("5  "), QStringLiteral("5")},
        {QStringLiteral(" -1"), QStringLiteral("-1")},
        {QStringLiteral("1.5"), QStringLiteral("1 5")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SegmentFace::visibleText(c.text, 1), c.visible) << c.text.toStdString();
}

} // namespace
