/*
 * Checks the rules that turn a stop name into dots, without any widget. layOut cuts the name into
 * two-byte pieces and gives each its place, glyphFor settles the text, offset, turning and face of
 * a piece, and plotDots copies a 16 × 16 glyph onto the canvas as spaced dots. The calls under
 * test are static and get what they need as arguments, so most tests are tables of inputs and
 * expected results; only the plotting tests share a fixture, with a glyph and a small canvas.
 */
#include <gtest/gtest.h>

#include "board/ChimeiLayout.h"

namespace {

using Face = DotFonts::Face;

// Gathers the rows in piece order, so one list comparison covers the number of pieces, their order
// and their places.
QList<int> ys(const ChimeiNameLayout &layout)
{
    QList<int> out;
    for (const ChimeiPiece &p : layout.pieces)
        out.append(p.y);
    return out;
}

TEST(ChimeiLayout, PlacesPiecesByPairCountAndMode)
{
    struct Case
    {
        const char *name;
        QString text;
        qint16 mode;
        // Whole pairs of Shift_JIS bytes, rounded down, so it can be one less than the number of
        // pieces: "ABC" has three bytes, one pair and two pieces.
        qint32 pairs;
        // Left empty where the rows are not checked, as for the twenty pairs.
        QList<int> y;
        int canvasHeight;
        bool scrolls;
    };
    // Up to six pairs the canvas is 192 px and stands still; from seven on it is 32 px a pair and
    // scrolls. The pairs also choose the spacing, and an odd last byte simply continues it: eleven
    // bytes make five pairs at 4 + 38 n, so the sixth piece lands on 194.
    const Case cases[] = {
        {"one half-width", QStringLiteral("A"), 2, 0, {0}, 192, false},
        {"one full-width", QStringLiteral("東"), 2, 1, {80}, 192, false},
        {"two half-width", QStringLiteral("AB"), 2, 1, {80}, 192, false},
        {"three half-width overdraw", QStringLiteral("ABC"), 2, 1, {80, 80}, 192, false},
        {"two, mode 2", QStringLiteral("東京"), 2, 2, {48, 112}, 192, false},
        {"two, mode 0", QStringLiteral("東京"), 0, 2, {32, 128}, 192, false},
        {"two, mode -1", QStringLiteral("東京"), -1, 2, {32, 128}, 192, false},
        {"three", QStringLiteral("本町通"), 2, 3, {16, 80, 144}, 192, false},
        {"four", QStringLiteral("市役所前"), 2, 4, {8, 56, 104, 152}, 192, false},
        {"five", QStringLiteral("中央公民館"), 2, 5, {4, 42, 80, 118, 156}, 192, false},
        {"six", QStringLiteral("系統選別中前"), 2, 6, {0, 32, 64, 96, 128, 160}, 192, false},
        {"seven", QStringLiteral("県立中央病院前"), 2, 7, {0, 32, 64, 96, 128, 160, 192}, 224,
            true},
        {"fifteen bytes", QStringLiteral("県立中央病院前A"), 2, 7,
            {0, 32, 64, 96, 128, 160, 192, 224}, 224, true},
        {"eleven bytes", QStringLiteral("市役所前ABC"), 2, 5, {4, 42, 80, 118, 156, 194}, 192,
            false},
        {"twenty pairs", QStringLiteral("あいうえおかきくけこさしすせそたちつてと"), 0, 20, {}, 640,
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChimeiNameLayout layout = ChimeiLayout::layOut(c.text, c.mode, 0);
        EXPECT_EQ(layout.pairs, c.pairs);
        EXPECT_EQ(layout.canvasHeight, c.canvasHeight);
        EXPECT_EQ(layout.scrolls, c.scrolls);
        if (!c.y.isEmpty()) {
            EXPECT_EQ(ys(layout), c.y);
        }
        for (const ChimeiPiece &p : layout.pieces)
            EXPECT_EQ(p.x, 2);
    }
}

TEST(ChimeiLayout, EmptyNameHasNoPieces)
{
    const ChimeiNameLayout layout = ChimeiLayout::layOut(QString(), 2, 0);
    EXPECT_EQ(layout.byteCount, 0);
    EXPECT_TRUE(layout.pieces.isEmpty());
    EXPECT_FALSE(layout.scrolls);
}

TEST(ChimeiLayout, CutsAtEvenBytesAndBlanksSplitHalves)
{
    struct Case
    {
        QString text;
        QList<QString> pieces;
    };
    // The cut counts Shift_JIS bytes, not characters. In "A東B" the first piece takes A and the
    // first half of the kanji, the second its other half and B, and each half turns into a blank.
    // A half-width kana is one byte, so it shifts everything after it in the same way.
    const Case cases[] = {
        {QStringLiteral("東京"), {QStringLiteral("東"), QStringLiteral("京")}},
        {QStringLiteral("ABC"), {QStringLiteral("AB"), QStringLiteral("C")}},
        // The kanji after one letter is split: each piece keeps a blank half.
        {QStringLiteral("A東B"), {QStringLiteral("A "), QStringLiteral(" B")}},
        {QStringLiteral("A東"), {QStringLiteral("A "), QStringLiteral(" ")}},
        {QStringLiteral("ｱ駅前"),
            {QStringLiteral("ｱ "), QStringLiteral("  "), QStringLiteral(" ")}},
    };
    for (const Case &c : cases) {
        const ChimeiNameLayout layout = ChimeiLayout::layOut(c.text, 2, 0);
        QList<QString> got;
        for (const ChimeiPiece &p : layout.pieces)
            got.append(p.piece);
        EXPECT_EQ(got, c.pieces) << c.text.toStdString();
    }
}

TEST(ChimeiLayout, SpecialPiecesAreReplacedMovedOrTurned)
{
    struct Case
    {
        QString piece;
        qint16 fontMode;
        QString text;
        QPoint offset;
        bool transposed;
    };
    // A rule applies only when the piece is that one character: "ーA" and "(A" pass through
    // unchanged. The one-pixel shift of 申 and 山 appears in modes 0 and 2 but not in 1 and 3, the
    // same split that gives 東 Gothic or Mincho in the face table below.
    const Case cases[] = {
        {QStringLiteral("ー"), 0, QStringLiteral("丨"), {0, 0}, false},
        {QStringLiteral("申"), 0, QStringLiteral("申"), {1, 0}, false},
        {QStringLiteral("山"), 2, QStringLiteral("山"), {1, 0}, false},
        {QStringLiteral("山"), 1, QStringLiteral("山"), {0, 0}, false},
        {QStringLiteral("申"), 3, QStringLiteral("申"), {0, 0}, false},
        {QStringLiteral("（"), 0, QStringLiteral("（"), {0, 0}, true},
        {QStringLiteral("～"), 0, QStringLiteral("～"), {0, 0}, true},
        {QStringLiteral("【"), 1, QStringLiteral("【"), {0, 0}, true},
        {QStringLiteral("→"), 0, QStringLiteral("→"), {0, 0}, true},
        {QStringLiteral("⇔"), 0, QStringLiteral("⇔"), {0, 0}, true},
        {QStringLiteral("。"), 0, QStringLiteral("。"), {10, -10}, false},
        {QStringLiteral("、"), 1, QStringLiteral("、"), {10, -10}, false},
        {QStringLiteral("東"), 0, QStringLiteral("東"), {0, 0}, false},
        {QStringLiteral("(A"), 0, QStringLiteral("(A"), {0, 0}, false},
        {QStringLiteral("ーA"), 0, QStringLiteral("ーA"), {0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.piece.toStdString());
        const ChimeiGlyph g = ChimeiLayout::glyphFor(c.piece, c.fontMode);
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.offset, c.offset);
        EXPECT_EQ(g.transposed, c.transposed);
    }
}

TEST(ChimeiLayout, SignedShiftJisCodeOfFirstCharacter)
{
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("A")), 65);
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("ｱ")), 0xB1);
    // Two-byte codes are taken as signed 16-bit numbers, so those from 0x8000 up turn negative:
    // 0x889F is 34975, less 65536 gives -30561. One-byte codes such as 0xB1 stay positive.
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("亜")), 0x889F - 65536);
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("０")), -32177);
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("ｚ")), -32102);
    // Only the first character counts; the A after it changes nothing.
    EXPECT_EQ(ChimeiLayout::signedSjisCode(QStringLiteral("あA")), 0x82A0 - 65536);
}

TEST(ChimeiLayout, FaceFollowsFontModeAndCode)
{
    struct Case
    {
        QString piece;
        qint16 fontMode;
        Face face;
    };
    // Modes 2 and 3 are opposites: あ gets Mincho in one and Gothic in the other, 東 the reverse. In
    // mode 4 the full-width digits and letters, codes -32177 to -32102 in the test above, are
    // Gothic and the others Mincho. Modes outside the known range, such as -1 and 7, fall back to
    // Gothic.
    const Case cases[] = {
        {QStringLiteral("Ａ"), 0, Face::Gothic},
        {QStringLiteral("東"), 1, Face::Mincho},
        {QStringLiteral("A"), 1, Face::Mincho},
        {QStringLiteral("Ａ"), 2, Face::Mincho},
        {QStringLiteral("A"), 2, Face::Gothic},
        {QStringLiteral("東"), 2, Face::Gothic},
        {QStringLiteral("亜"), 2, Face::Gothic},
        {QStringLiteral("あ"), 2, Face::Mincho},
        {QStringLiteral("東"), 3, Face::Mincho},
        {QStringLiteral("あ"), 3, Face::Gothic},
        {QStringLiteral("A"), 3, Face::Mincho},
        {QStringLiteral("Ａ"), 4, Face::Gothic},
        {QStringLiteral("０"), 4, Face::Gothic},
        {QStringLiteral("ｚ"), 4, Face::Gothic},
        {QStringLiteral("A"), 4, Face::Mincho},
        {QStringLiteral("東"), 4, Face::Mincho},
        {QStringLiteral("東"), -1, Face::Gothic},
        {QStringLiteral("あ"), 7, Face::Gothic},
        // The replacement decides: "丨" is a kanji code, so Gothic under 2.
        {QStringLiteral("ー"), 2, Face::Gothic},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChimeiLayout::glyphFor(c.piece, c.fontMode).face, c.face)
            << c.piece.toStdString() << " mode " << c.fontMode;
    }
}

// Starts each test with a white glyph, which lights nothing, and a canvas in the back colour, so
// every lit pixel comes from the one plotDots call.
class PlotDots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        glyph = QImage(16, 16, QImage::Format_RGB32);
        glyph.fill(Qt::white);
        // Only 64 rows, so that a cell placed low enough runs over the bottom edge.
        canvas = QImage(37, 64, QImage::Format_RGB32);
        canvas.fill(Back);
    }
    static constexpr QRgb Back = 0xFF808080;
    static constexpr QRgb Dot = 0xFFFFC080;
    QImage glyph;
    QImage canvas;

    // Counting the whole canvas lets a test show that nothing was lit besides the pixel it checks.
    int litCount() const
    {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                n += canvas.pixel(x, y) == Dot;
        return n;
    }
};

TEST_F(PlotDots, OnlyExactBlackLightsADotAtPitchTwo)
{
    glyph.setPixel(3, 5, qRgb(0, 0, 0));
    glyph.setPixel(4, 5, qRgb(1, 1, 1)); // grey edge pixel
    // One step of blue away from black, to show that the test is for equality and not for
    // darkness.
    glyph.setPixel(5, 5, qRgb(0, 0, 1));
    ChimeiLayout::plotDots(glyph, canvas, QPoint(2, 10), false, Dot);
    // Column 3 and row 5 are doubled and added to the origin: 2 + 6 and 10 + 10.
    EXPECT_EQ(canvas.pixel(2 + 6, 10 + 10), Dot);
    EXPECT_EQ(litCount(), 1);
}

TEST_F(PlotDots, TransposedSwapsRowsAndColumns)
{
    // Column and row differ, so a swap that did not happen would put the dot elsewhere.
    glyph.setPixel(3, 5, qRgb(0, 0, 0));
    ChimeiLayout::plotDots(glyph, canvas, QPoint(2, 10), true, Dot);
    EXPECT_EQ(canvas.pixel(2 + 10, 10 + 6), Dot);
    EXPECT_EQ(litCount(), 1);
}

TEST_F(PlotDots, DotsBeyondTheCanvasAreDropped)
{
    // With all 256 pixels black, each dot that fits on the canvas must be lit, so the count shows
    // exactly where the cut falls.
    glyph.fill(Qt::black);
    ChimeiLayout::plotDots(glyph, canvas, QPoint(2, 50), false, Dot);
    // Rows 50, 52 … 62 are on the canvas; the rest falls below it.
    EXPECT_EQ(litCount(), 16 * 7);
}

} // namespace
