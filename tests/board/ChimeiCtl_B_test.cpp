/*
 * Drives one ChimeiCtl_B column through its public calls and reads the result back from its
 * images, geometry, signals and accessibility texts. The fixture gives the column a clock that is
 * a plain field, so a scroll can be put at an exact millisecond without waiting; one test also
 * runs the event loop so that real frames arrive. Names are checked by the pixels of the fore
 * colour on the canvas, and by comparing the column image with the matching part of that canvas.
 * The remaining tests cover property storage, change signals and steady memory use.
 */
#include <gtest/gtest.h>

#include "TestSeams.h"
#include "board/ChimeiCtl_B.h"
#include "board/ChimeiLayout.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Under the sanitizer malloc is replaced, so glibc's own counters would not see the program's
// blocks.
#define KIREVO_ALLOCATED_BYTES() __sanitizer_get_current_allocated_bytes()
#else
#include <malloc.h>
// uordblks is the number of bytes in blocks now in use. Both forms of the macro give a size_t, so
// the memory test can compare them unchanged.
#define KIREVO_ALLOCATED_BYTES() mallinfo2().uordblks
#endif

namespace {

constexpr quint32 BoardFore = 0x80C0FF;
// A COLORREF holds blue in its high byte and red in its low one, a QRgb the reverse: blue 80,
// green C0, red FF become FF C0 80 behind an opaque alpha.
constexpr QRgb BoardForeRgb = 0xFFFFC080; // COLORREF 0x80C0FF as RGB
constexpr QRgb BoardBackRgb = 0xFF808080;

const QString LongName = QStringLiteral("県立中央病院前"); // seven pieces
// Ten pieces, so its canvas is 320 px tall against 224 for LongName; a test can tell from the
// height which name is on the canvas.
const QString OtherLongName = QStringLiteral("市民文化センター入口");

struct Dots
{
    QList<QPoint> lit;
    // The smallest rectangle around the lit dots, in canvas coordinates. It stays null when
    // nothing is lit.
    QRect bounds;
};

// The lit dots of a canvas in a band of rows.
Dots dotsOf(const QImage &canvas, QRgb colour, int top = 0, int bottom = INT_MAX)
{
    Dots d;
    // The band takes in top but not bottom, and is clamped to the canvas, so the INT_MAX default
    // means down to the last row.
    for (int y = std::max(top, 0); y < std::min(bottom, canvas.height()); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) == colour) {
                d.lit.append(QPoint(x, y));
                // Uniting with a null QRect gives the other rectangle, so the first dot needs no
                // special case.
                d.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return d;
}

bool allPixels(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// Each test starts with a new column at clock 0. SeamedTest::SetUp runs before the column is
// built.
class ChimeiTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        chimei = std::make_unique<ChimeiCtl_B>();
        // The lambda reads the field at each call, so assigning clock is enough to move the
        // column's time.
        chimei->setClock([this] { return clock; });
    }
    // The time is set before the step, because the step must see the new time. Calls go forward in
    // time within a test.
    void at(qint64 ms)
    {
        clock = ms;
        chimei->advanceScroll();
    }
    // Declared before chimei and so destroyed after it: the clock is still there while the column
    // is being torn down.
    qint64 clock = 0;
    std::unique_ptr<ChimeiCtl_B> chimei;
};

TEST_F(ChimeiTest, BoardColumnHasItsLayoutValues)
{
    EXPECT_EQ(chimei->size(), QSize(35, 192));
    EXPECT_EQ(chimei->BackColor(), 0x808080u);
    EXPECT_EQ(chimei->ForeColor(), BoardFore);
    EXPECT_EQ(chimei->Appearance(), 0);
    EXPECT_EQ(chimei->viewportGeometry(), QRect(0, 0, 36, 192)); // stored, not resized
    EXPECT_EQ(chimei->canvasGeometry(), QRect(0, 0, 37, 192));
    EXPECT_EQ(chimei->glyphImage().size(), QSize(16, 16));
    EXPECT_EQ(chimei->Speed(), 5);
    EXPECT_EQ(chimei->ScrollStartWait(), 1500);
    EXPECT_EQ(chimei->Mode(), 2);
    EXPECT_EQ(chimei->FontMode(), 0);
    EXPECT_FALSE(chimei->FontBold());
    EXPECT_EQ(chimei->accessibleName(), QStringLiteral("停留所名"));
    EXPECT_TRUE(allPixels(chimei->columnImage(), BoardBackRgb));

    // Built with nullopt, the column takes the darker back colour 0x404040, while the default
    // construction above gives the board's 0x808080.
    ChimeiCtl_B fresh(std::nullopt, nullptr);
    EXPECT_EQ(fresh.BackColor(), 0x404040u);
    EXPECT_EQ(fresh.ForeColor(), BoardFore);
    EXPECT_TRUE(allPixels(fresh.columnImage(), 0xFF404040));
}

TEST_F(ChimeiTest, PropertySetRoundTripsAndDamagedKeysTakeDefaults)
{
    chimei->setBackColor(0x112233);
    chimei->setSpeed(700);
    chimei->setScrollStartWait(2500);
    chimei->setMode(1);
    chimei->setFontMode(4);
    chimei->setFontBold(true);
    const QVariantMap saved = chimei->WriteProperties();
    EXPECT_EQ(saved.keys().size(), ChimeiProperties::keys().size());

    ChimeiCtl_B loaded(std::nullopt, nullptr);
    // The spy is attached before the load, so the zero count below shows that ReadProperties emits
    // no propertyChanged.
    QSignalSpy changed(&loaded, &ChimeiCtl_B::propertyChanged);
    loaded.ReadProperties(saved);
    EXPECT_EQ(loaded.WriteProperties(), saved);
    EXPECT_EQ(changed.count(), 0);
    // The load leaves the viewport as it was; calling setAppearance(0) would have made it 35 ×
    // 185.
    EXPECT_EQ(loaded.viewportGeometry(), QRect(0, 0, 36, 192));

    // Three kinds of damage: text that is no number, a value beyond 16 bits, and a boolean stored
    // as -1, which counts as true. BackColor is left out altogether and must come back as its
    // default.
    const QVariantMap damaged {{QStringLiteral("Speed"), QStringLiteral("fast")},
        {QStringLiteral("Mode"), 70000}, {QStringLiteral("FontBold"), -1}};
    const ChimeiProperties p = ChimeiProperties::read(damaged);
    EXPECT_EQ(p.Speed, 5);
    EXPECT_EQ(p.Mode, 2);
    EXPECT_TRUE(p.FontBold);
    EXPECT_EQ(p.BackColor, 0x808080u);
}

TEST_F(ChimeiTest, EverySetterNamesItsProperty)
{
    // Each value set below differs from the one the column starts with, so the test does not
    // depend on whether setting an equal value would signal.
    QSignalSpy changed(chimei.get(), &ChimeiCtl_B::propertyChanged);
    chimei->setBackColor(1);
    chimei->setForeColor(2);
    chimei->setSpeed(3);
    chimei->setScrollStartWait(4);
    chimei->setMode(5);
    chimei->setAppearance(1);
    chimei->setFontMode(2);
    chimei->setFontBold(true);
    QStringList names;
    for (const QList<QVariant> &args : changed)
        names.append(args.at(0).toString());
    // Comparing whole lists checks order and count too: a setter that signalled twice would fail
    // here.
    EXPECT_EQ(names,
        (QStringList {"BackColor", "ForeColor", "Speed", "ScrollStartWait", "Mode", "Appearance",
            "FontMode", "FontBold"}));
}

TEST_F(ChimeiTest, BackColorAndAppearanceBlankTheShownName)
{
    struct Case
    {
        const char *name;
        std::function<void(ChimeiCtl_B &)> set;
        QRgb back;
        QSize viewport;
    };
    const Case cases[] = {
        {"BackColor", [](ChimeiCtl_B &c) { c.setBackColor(0x0000FF); }, 0xFFFF0000, {36, 192}},
        {"Appearance 0", [](ChimeiCtl_B &c) { c.setAppearance(0); }, BoardBackRgb, {35, 185}},
        {"Appearance 1", [](ChimeiCtl_B &c) { c.setAppearance(1); }, BoardBackRgb, {37, 195}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A column of its own for each case, since the setters change the viewport and erase the
        // name.
        ChimeiCtl_B column;
        column.SetChimei(QStringLiteral("東京"));
        // Without this check the emptiness test after the setter would also pass if the name had
        // never been drawn.
        ASSERT_FALSE(dotsOf(column.canvasImage(), BoardForeRgb).lit.isEmpty());
        c.set(column);
        EXPECT_TRUE(dotsOf(column.canvasImage(), BoardForeRgb).lit.isEmpty());
        // The corner lies outside the cells, which begin at x 2, so it shows the background alone.
        EXPECT_EQ(column.canvasImage().pixel(0, 0), c.back);
        EXPECT_EQ(column.viewportGeometry().size(), c.viewport);
        EXPECT_EQ(column.shownName(), QString());
        EXPECT_EQ(column.accessibleDescription(), QString());
    }
}

TEST_F(ChimeiTest, DotsKeepTheColourTheyWereDrawnIn)
{
    chimei->DrawDot16(2, 0, QStringLiteral("東"));
    chimei->setForeColor(0x0000FF);
    chimei->DrawDot16(2, 64, QStringLiteral("東"));
    const Dots old = dotsOf(chimei->canvasImage(), BoardForeRgb);
    const Dots red = dotsOf(chimei->canvasImage(), 0xFFFF0000);
    // The same piece in two colours must give equally many dots. Fewer old ones would mean that
    // the colour change or the second drawing had touched the first piece.
    EXPECT_EQ(old.lit.size(), red.lit.size());
    EXPECT_LT(old.bounds.bottom(), 32);
    EXPECT_GE(red.bounds.top(), 64);
}

TEST_F(ChimeiTest, NamesAreDrawnAsSpacedDotsAtTheirPlaces)
{
    struct Case
    {
        QString name;
        qint16 mode;
        QList<int> rows; // first row of each piece's cell
    };
    // Mode changes the spacing of a two-piece name: 64 rows apart in mode 2, 96 in mode 0.
    const Case cases[] = {
        {QStringLiteral("東"), 2, {80}},
        {QStringLiteral("東京"), 2, {48, 112}},
        {QStringLiteral("東京"), 0, {32, 128}},
        {QStringLiteral("東京駅前本町"), 2, {0, 32, 64, 96, 128, 160}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ChimeiCtl_B column;
        column.setMode(c.mode);
        column.SetChimei(c.name);
        EXPECT_EQ(column.canvasGeometry(), QRect(0, 0, 37, 192));
        EXPECT_FALSE(column.isScrolling());
        const QImage canvas = column.canvasImage();
        const Dots all = dotsOf(canvas, BoardForeRgb);
        int inCells = 0;
        for (int row : c.rows) {
            // The end row is left out, so this scans row to row + 30: sixteen dots, two pixels
            // apart, need 31 rows.
            const Dots cell = dotsOf(canvas, BoardForeRgb, row, row + 31);
            EXPECT_GT(cell.lit.size(), 20);
            inCells += int(cell.lit.size());
            for (const QPoint &p : cell.lit) {
                // One pixel a dot, two pixels apart, inside the 31 × 31 cell.
                EXPECT_EQ((p.x() - 2) % 2, 0);
                EXPECT_EQ((p.y() - row) % 2, 0);
                EXPECT_LE(p.x(), 2 + 30);
            }
        }
        // The cells do not overlap, so equal sums prove that no dot lies outside them.
        EXPECT_EQ(inCells, all.lit.size());
        // What the board shows is the canvas, at the top of the column.
        EXPECT_EQ(column.columnImage(), canvas.copy(0, 0, 35, 192));
    }
}

TEST_F(ChimeiTest, SpecialPiecesReadInVerticalWriting)
{
    // Returns the box of the dots relative to the cell's corner, so the checks below work with 0
    // to 30 in both directions.
    auto cellOf = [](const QString &piece) {
        ChimeiCtl_B column;
        column.SetChimei(piece);
        // A single full-width piece stands at y 80, x 2.
        return dotsOf(column.canvasImage(), BoardForeRgb, 80, 111).bounds.translated(-2, -80);
    };
    const QRect bar = cellOf(QStringLiteral("ー"));
    EXPECT_EQ(bar.width(), 1); // one column of dots: the vertical stroke
    EXPECT_GT(bar.height(), 20);

    const QRect paren = cellOf(QStringLiteral("（"));
    EXPECT_GT(paren.width(), paren.height()); // lies across: opens downward

    const QRect arrow = cellOf(QStringLiteral("→"));
    EXPECT_GT(arrow.height(), arrow.width()); // stands upright: points down

    const QRect stop = cellOf(QStringLiteral("。"));
    // At two pixels a dot, 16 is where the ninth of the sixteen dot columns begins, the right half
    // of the cell.
    EXPECT_GE(stop.left(), 16); // the upper right of the cell
    EXPECT_LT(stop.bottom(), 16);
}

TEST_F(ChimeiTest, FontModeChoosesTheFaceOfEachPiece)
{
    DotFonts fonts;
    struct Case
    {
        QString piece;
        qint16 fontMode;
        DotFonts::Face face;
    };
    const Case cases[] = {
        {QStringLiteral("Ａ"), 2, DotFonts::Face::Mincho},
        {QStringLiteral("AB"), 2, DotFonts::Face::Gothic},
        {QStringLiteral("駅"), 2, DotFonts::Face::Gothic},
        {QStringLiteral("Ａ"), 4, DotFonts::Face::Gothic},
        {QStringLiteral("AB"), 4, DotFonts::Face::Mincho},
        {QStringLiteral("駅"), 1, DotFonts::Face::Mincho},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.piece.toStdString());
        chimei->setFontMode(c.fontMode);
        chimei->DrawDot16(2, 0, c.piece);
        // The reference glyph is drawn at run time rather than stored, so the comparison does not
        // hang on how this machine renders the fonts.
        QImage expected(16, 16, QImage::Format_RGB32);
        expected.fill(Qt::white);
        fonts.draw(expected, c.face, false, QPoint(0, 0), c.piece);
        EXPECT_EQ(chimei->glyphImage(), expected);
    }
}

TEST_F(ChimeiTest, EmptyNameBlanksTheColumnAtTopZero)
{
    chimei->SetChimei(QStringLiteral("東京"));
    EXPECT_EQ(chimei->accessibleDescription(), QStringLiteral("東京"));
    chimei->SetChimei(QString());
    EXPECT_EQ(chimei->canvasGeometry().top(), 0);
    EXPECT_TRUE(allPixels(chimei->columnImage(), BoardBackRgb));
    EXPECT_EQ(chimei->shownName(), QString());
    EXPECT_EQ(chimei->accessibleDescription(), QString());
}

TEST_F(ChimeiTest, LongNameScrollsWithoutHoldingTheCaller)
{
    chimei->SetChimei(LongName);
    // SetChimei came back at once, and nothing paused the GUI thread.
    EXPECT_TRUE(sleeps.isEmpty());
    EXPECT_TRUE(chimei->isScrolling());
    EXPECT_FALSE(chimei->StopScroll());
    // 192 is the first row below the column, so the name starts out of sight; seven pieces of 32
    // rows make 224.
    EXPECT_EQ(chimei->canvasGeometry(), QRect(0, 192, 37, 224));
    EXPECT_EQ(chimei->accessibleDescription(), LongName);

    at(1000); // the pause: blank column
    EXPECT_TRUE(allPixels(chimei->columnImage(), BoardBackRgb));
    at(2500); // 50 px in: the first piece has come in at the bottom
    // 1000 ms after the 1500 ms pause, at 50 px a second: 192 - 50 = 142.
    EXPECT_EQ(chimei->canvasGeometry().top(), 142);
    EXPECT_EQ(chimei->columnImage().copy(0, 142, 35, 50), chimei->canvasImage().copy(0, 0, 35, 50));
    at(5340);
    EXPECT_EQ(chimei->canvasGeometry().top(), 0);
    at(13659);
    // 12159 ms of movement make 607.95 px, so the top is at -415.95 and only rounds to -416. The
    // restart needs the full 608 px, one millisecond later.
    EXPECT_EQ(chimei->canvasGeometry().top(), -416);
    at(13660); // restart below the column, after the pause again
    EXPECT_EQ(chimei->canvasGeometry().top(), 192);
    chimei->setScrollStartWait(100); // applies from the next pause on
    // The pause that began at 13660 keeps its 1500 ms and ends at 15160, although the wait is now
    // 100.
    at(15159);
    EXPECT_EQ(chimei->scrollPhase(), ChimeiScroll::Phase::Pausing);
    at(15160);
    EXPECT_EQ(chimei->scrollPhase(), ChimeiScroll::Phase::Passing);
}

TEST_F(ChimeiTest, AFrameAfterAHeldThreadResumesWhereTheScrollStood)
{
    // Speed 200: one pixel a pass, 400 px a second; no pause.
    chimei->setSpeed(200);
    chimei->setScrollStartWait(0);
    chimei->SetChimei(LongName);
    // Runs the event loop in real time while clock stands still, so however many frames arrive,
    // they all read the same time.
    auto waitForFrames = [] { QTest::qWait(150); };

    clock = 16;
    waitForFrames();
    const int before = chimei->canvasGeometry().top();
    EXPECT_LT(before, 192); // it moved with the frames

    // A three-second synchronous sound holds the thread: the frames of the
    // display come late, and the canvas goes on from where it stood, by one
    // frame at most, instead of jumping three seconds ahead.
    clock += 3000;
    waitForFrames();
    const int after = chimei->canvasGeometry().top();
    EXPECT_LE(before - after, 32) << before << " -> " << after;
    // A scroll that stayed frozen after the hold would meet the limit above, so it must also have
    // moved.
    EXPECT_LT(after, before);

    // A frame late by less than the hold limit still catches up.
    clock += 80;
    waitForFrames();
    // Speed 200 raises the canvas by 2 px a millisecond, so 80 ms make 160 px.
    EXPECT_EQ(chimei->canvasGeometry().top(), after - 160);
}

TEST_F(ChimeiTest, SpeedZeroIsSetToOneWhenTheScrollStarts)
{
    chimei->setSpeed(0);
    // Attached after setSpeed(0), so the one signal counted below comes from the column itself,
    // when the pause ends.
    QSignalSpy changed(chimei.get(), &ChimeiCtl_B::propertyChanged);
    chimei->SetChimei(LongName);
    at(1499);
    EXPECT_EQ(chimei->Speed(), 0);
    at(1500);
    EXPECT_EQ(chimei->Speed(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Speed"));
    at(2500); // 2000 passes of 0.005 px
    EXPECT_EQ(chimei->canvasGeometry().top(), 182);
    chimei->setSpeed(0); // set later: the canvas stands
    at(9000);
    EXPECT_EQ(chimei->canvasGeometry().top(), 182);
    EXPECT_EQ(chimei->Speed(), 0);
}

TEST_F(ChimeiTest, NamesSetDuringAScrollEndReplaceOrBlankIt)
{
    chimei->SetChimei(LongName);
    at(4000);

    // A short name ends the scroll and stands at the top.
    chimei->SetChimei(QStringLiteral("終点"));
    // StopScroll answers true once nothing is running; during a scroll it answered false.
    EXPECT_TRUE(chimei->StopScroll());
    EXPECT_FALSE(chimei->isScrolling());
    at(6000);
    EXPECT_EQ(chimei->canvasGeometry(), QRect(0, 0, 37, 192));
    EXPECT_EQ(chimei->columnImage(), chimei->canvasImage().copy(0, 0, 35, 192));

    // A long name starts its own scroll after its own pause.
    chimei->SetChimei(LongName);
    // This scroll began at 6000, so it is already past its pause when the next name replaces it.
    at(8000);
    chimei->SetChimei(OtherLongName);
    EXPECT_EQ(chimei->canvasGeometry(), QRect(0, 192, 37, 32 * 10));
    at(9499);
    EXPECT_EQ(chimei->canvasGeometry().top(), 192);
    at(10500);
    EXPECT_EQ(chimei->canvasGeometry().top(), 142);

    // The empty name blanks the column; the scroll goes on unseen.
    chimei->SetChimei(QString());
    EXPECT_TRUE(chimei->isScrolling());
    at(12500);
    // 3000 ms after the pause ended at 9500 the canvas has risen 150 px, from 192 to 42, just as
    // if the name were still shown.
    EXPECT_EQ(chimei->canvasGeometry().top(), 42);
    EXPECT_TRUE(allPixels(chimei->columnImage(), BoardBackRgb));

    chimei->SetChimei(QStringLiteral("終点"));
    EXPECT_FALSE(chimei->isScrolling());
    EXPECT_EQ(chimei->canvasGeometry().top(), 0);
}

TEST_F(ChimeiTest, HundredThousandLongNamesKeepMemoryAndDepthFlat)
{
    const QString names[] = {LongName, OtherLongName};
    auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            chimei->SetChimei(names[i % 2]);
            // Steps of 7 ms are far shorter than the 1500 ms pause, so each name is replaced while
            // its scroll is still pausing.
            at(clock + 7);
            ASSERT_TRUE(chimei->isScrolling());
        }
    };
    // A warm-up, so that buffers and caches filled on first use are not counted as growth.
    run(0, 1000);
    const size_t before = KIREVO_ALLOCATED_BYTES();
    const qsizetype children = chimei->findChildren<QObject *>().size();
    run(1000, 100000);
    const size_t after = KIREVO_ALLOCATED_BYTES();
    // 512 KiB over 99000 names is about 5 bytes a name, so even a tiny block kept for each one
    // would go over the limit.
    EXPECT_LT(after, before + 512 * 1024) << before << " -> " << after;
    EXPECT_EQ(chimei->findChildren<QObject *>().size(), children);
    // The last index, 99999, is odd and picks the ten-piece name.
    EXPECT_EQ(chimei->canvasGeometry().height(), 32 * 10);
    EXPECT_TRUE(sleeps.isEmpty());
}

} // namespace
