/*
 * Exercises a digit box by reading its drawn picture back into text and comparing that with the
 * text the display rules should give. glyphPixels draws one character alone in the box's own face,
 * and readBox matches each position of the box's image against those drawings, so a test can
 * expect a string such as "05 ". The rules for zeros, filling and shifting are stored without
 * drawing, so tests set them first and then call a setter that repaints. Other tests cover stored
 * property sets, change notifications, the settings dialog, mouse events and accessibility. The
 * dialog handler lives outside the box, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include "board/DigitSettingsDialog.h"
#include "board/M_Degit.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSet>

namespace {

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the bytes swap ends:
// 0x72D2F8 has red F8, green D2 and blue 72, giving 0xFFF8D272. The leading FF is the opaque alpha
// that QImage::pixel reports for an RGB32 image.
constexpr QRgb Unlit = 0xFF969696; // COLORREF 0x969696
constexpr QRgb Lit = 0xFFF8D272; // COLORREF 0x72D2F8
constexpr QRgb Back = 0xFF808080; // COLORREF 0x808080

// Keeps the variant's type at Short; a plain integer literal would be stored as Int and fail the
// tests that compare type ids.
QVariant s16(qint16 v)
{
    return QVariant::fromValue<qint16>(v);
}

// The names of the property-changed notifications a box raises.
struct Notifications
{
    // The lambda holds this object's address, which is why copying is deleted: a copy would share
    // the connection while the names went on arriving in the first object.
    explicit Notifications(M_Degit *box)
        : connection(QObject::connect(
            box, &M_Degit::propertyChanged, [this](const QString &name) { names.append(name); }))
    { }
    // A box may outlive its recorder, as in the dialog test's loop, and a later notification would
    // then write into a destroyed list.
    ~Notifications() { QObject::disconnect(connection); }
    Notifications(const Notifications &) = delete;
    Notifications &operator=(const Notifications &) = delete;

    QMetaObject::Connection connection;
    QStringList names;
};

// Delivers the event synchronously, so its effects can be checked on return. QApplication offers a
// mouse event that the target ignores to its parent widget, which the double-click test relies on.
void sendMouse(QWidget *target, QEvent::Type type, QPoint at = {2, 2})
{
    // The buttons argument is the state after the event: a release leaves none held, while a press
    // or double-click holds the left one.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The pixels (relative to its position) that one character lights in the
// box's face, drawn alone on the box's background.
QSet<QPoint> glyphPixels(const M_Degit &box, QChar ch)
{
    const SegmentFace face(
        box.DegitStyle(), box.DegitSize(), box.DegitBold(), box.CharExtra(), 1.0);
    const SegmentFace::SizeClass sc = SegmentFace::sizeClass(box.DegitSize());
    // One character cell of the box's size class, so that the pixel sets compare directly with
    // those readBox collects relative to a position's left edge.
    QImage image(sc.cellWidth, sc.height, QImage::Format_RGB32);
    image.fill(Back);
    // The offset of -1 has to agree with the height at which the box draws its text, since readBox
    // compares exact coordinates and a glyph one row off would match nothing.
    face.drawText(image, 0, -1, QStringView(&ch, 1), Lit);
    QSet<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Back)
                points.insert({x, y});
    return points;
}

// Reads the box's image back into characters, position by position, and
// checks that every position shows the whole unlit "8" beneath its lit
// segments. A position whose lit segments are no glyph reads '?'.
QString readBox(const M_Degit &box)
{
    const QImage &image = box.image();
    // Reading goes by the image's height and the box's Keta, so both sizes must agree before the
    // positions mean anything.
    EXPECT_EQ(image.size(), box.size());
    const int cellWidth = SegmentFace::sizeClass(box.DegitSize()).cellWidth;
    const QSet<QPoint> eight = glyphPixels(box, u'8');
    // The blank comes first: a position with no lit pixel gives an empty set, which equals the
    // empty set drawn for a space.
    const QString candidates = QStringLiteral(" ") + SegmentFace::glyphCharacters();
    QString read;
    for (int k = 0; k < box.Keta(); ++k) {
        QSet<QPoint> lit, inked;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                // Positions lie side by side without gaps. In size class 1 a cell is 17 pixels
                // wide, so position 2 starts at x = 34.
                const QRgb pixel = image.pixel(k * cellWidth + x, y);
                // Exact colour matches only work on a box that still has the default colours;
                // tests that change them compare pixels or whole images instead.
                if (pixel == Lit)
                    lit.insert({x, y});
                // Collects lit and unlit pixels alike, since together they must form the complete
                // "8".
                if (pixel != Back)
                    inked.insert({x, y});
                if (pixel != Back && pixel != Lit && pixel != Unlit)
                    ADD_FAILURE() << "stray colour at " << k * cellWidth + x << "," << y;
            }
        }
        // A lit segment may cover an unlit one but not remove it or reach outside it, so the inked
        // area is the same whatever character is shown.
        EXPECT_EQ(inked, eight) << "position " << k << " lacks its unlit 8";
        QChar found = u'?';
        for (QChar ch : candidates) {
            // The whole set must match; a subset test would confuse "1" with "8", whose segments
            // include it.
            if (glyphPixels(box, ch) == lit) {
                found = ch;
                break;
            }
        }
        read.append(found);
    }
    return read;
}

class M_DegitTest : public ::testing::Test
{
protected:
    // The handler set by the dialog test captures that test's locals by reference, and must not
    // stay installed after they are gone.
    void TearDown() override { setCall_dlg100Handler({}); }

    // A fare box as the board lays it out.
    std::unique_ptr<M_Degit> fareBox()
    {
        // Three cells of size class 1 make a box of 51 x 26 pixels. Each test gets its own box, so
        // rules and values do not carry over.
        auto box = std::make_unique<M_Degit>();
        box->setKeta(3);
        box->setDegitSize(1);
        box->setDegitStyle(1);
        return box;
    }
};

TEST_F(M_DegitTest, ANewBoxHasTheDefaultsAndShowsOnlyItsBackground)
{
    M_Degit box;
    EXPECT_EQ(box.BaseForeColor(), 0x969696u);
    EXPECT_EQ(box.DegitForeColor(), 0x72D2F8u);
    EXPECT_EQ(box.BackColor(), 0x808080u);
    EXPECT_EQ(box.FillZero(), 0);
    EXPECT_EQ(box.ZeroMode(), 0);
    EXPECT_EQ(box.Shift(), 0);
    EXPECT_EQ(box.Keta(), 4);
    EXPECT_EQ(box.DegitSize(), 0);
    EXPECT_EQ(box.DegitStyle(), 0);
    EXPECT_EQ(box.Value().typeId(), QMetaType::Short);
    EXPECT_EQ(box.Value().toInt(), 0);
    EXPECT_TRUE(box.UserSet());
    // Neither 9x nor NT 4 here.
    EXPECT_EQ(box.CharExtra(), 0);
    EXPECT_TRUE(box.DegitBold());

    // Four positions of 13 pixels each give the width of 52.
    EXPECT_EQ(box.size(), QSize(52, 20));
    EXPECT_EQ(box.image().size(), QSize(52, 20));
    // Construction paints no unlit pattern; that appears only with the first repaint.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 52; ++x)
            ASSERT_EQ(box.image().pixel(x, y), Back);
    EXPECT_EQ(box.displayText(), QString());
}

TEST_F(M_DegitTest, KetaAndSizeClassSetTheBoxSize)
{
    struct Case
    {
        qint16 size, keta;
        qint16 storedSize, storedKeta;
        QSize pixels;
    };
    // Keta is accepted from 1 to 15 and otherwise becomes 4; the size class is accepted from 0 to
    // 3 and otherwise becomes 0. The width is the stored Keta times the cell width, so size 1 with
    // Keta 16 gives 4 x 17 = 68.
    const Case cases[] = {
        {1, 3, 1, 3, {51, 26}}, // 765 x 390 twips
        {0, 4, 0, 4, {52, 20}},
        {2, 2, 2, 2, {38, 29}},
        {3, 15, 3, 15, {165, 15}},
        {1, 0, 1, 4, {68, 26}},
        {1, 16, 1, 4, {68, 26}},
        {7, 1, 0, 1, {13, 20}},
        {-1, 2, 0, 2, {26, 20}},
    };
    for (const Case &c : cases) {
        M_Degit box;
        box.setDegitSize(c.size);
        box.setKeta(c.keta);
        EXPECT_EQ(box.DegitSize(), c.storedSize) << c.size << "/" << c.keta;
        EXPECT_EQ(box.Keta(), c.storedKeta) << c.size << "/" << c.keta;
        EXPECT_EQ(box.size(), c.pixels) << c.size << "/" << c.keta;
        // Both setters repaint: every position shows its unlit 8.
        EXPECT_EQ(readBox(box), QString(box.Keta(), u' '));
    }
}

TEST_F(M_DegitTest, AShownBoxThatChangesIsDrawnAsANewBoxWouldBe)
{
    // A shown box resizes at once, keeping what its image held; the new
    // picture must still be drawn whole, even where the digits are the same.
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(M_Degit &);
    };
    const Case cases[] = {
        {"more digits", [](M_Degit &b) { b.setKeta(5); }},
        {"fewer digits", [](M_Degit &b) { b.setKeta(2); }},
        {"another size", [](M_Degit &b) { b.setDegitSize(2); }},
        {"another face", [](M_Degit &b) { b.setDegitStyle(0); }},
        {"the same value again", [](M_Degit &b) { b.setValue(s16(7)); }},
    };
    // The shown box is changed after its value was drawn, the fresh one before, so leftovers of
    // the earlier picture would make the two images differ.
    for (const Case &c : cases) {
        auto shown = fareBox();
        shown->setValue(s16(7));
        shown->show();
        c.change(*shown);
        auto fresh = fareBox();
        c.change(*fresh);
        fresh->setValue(s16(7));
        EXPECT_EQ(shown->image(), fresh->image()) << c.name;
        // Trimmed because the number of leading blanks follows Keta: five digits read "    7" and
        // two read " 7".
        EXPECT_EQ(readBox(*shown).trimmed(), QStringLiteral("7")) << c.name;
    }
}

TEST_F(M_DegitTest, AResizedBoxKeepsItsPictureAndShowsTheBackgroundBeyondIt)
{
    // Resized by its owner while shown: the image follows the new size at
    // once, what it held stays, and the new area is background.
    auto shown = fareBox();
    shown->setValue(s16(7));
    shown->show();
    // A separate copy, since image() hands out a reference to the picture the box goes on
    // changing.
    const QImage before = shown->image().copy();
    // From 51 x 26 to 61 x 30, leaving a strip of new area at the right and another at the bottom.
    shown->resize(shown->width() + 10, shown->height() + 4);
    ASSERT_EQ(shown->image().size(), shown->size());
    // Cuts out the old rectangle from the top left corner, which is where the earlier picture has
    // to stay.
    EXPECT_EQ(shown->image().copy(before.rect()), before);
    for (int y = 0; y < shown->height(); ++y) {
        for (int x = 0; x < shown->width(); ++x) {
            if (!before.rect().contains(x, y)) {
                ASSERT_EQ(shown->image().pixel(x, y), Back) << x << "," << y;
            }
        }
    }

    // Placed and drawn while hidden: showing it changes nothing.
    auto placed = fareBox();
    placed->setValue(s16(7));
    const QImage drawn = placed->image().copy();
    placed->show();
    EXPECT_EQ(placed->image(), drawn);
    EXPECT_EQ(readBox(*placed).trimmed(), QStringLiteral("7"));
}

TEST_F(M_DegitTest, RuleSettersApplyTheirLimits)
{
    auto box = fareBox();
    // With Keta 3, FillZero is capped at 3 and Shift is held between 0 and 2, the last position.
    // Negative FillZero values are kept as given.
    box->setFillZero(5);
    EXPECT_EQ(box->FillZero(), 3);
    box->setFillZero(-2);
    EXPECT_EQ(box->FillZero(), -2);
    box->setShift(5);
    EXPECT_EQ(box->Shift(), 2);
    box->setShift(-1);
    EXPECT_EQ(box->Shift(), 0);
    // Zero rules above 3 fall back to 0, while -1 is stored unchanged.
    box->setZeroMode(7);
    EXPECT_EQ(box->ZeroMode(), 0);
    box->setZeroMode(4);
    EXPECT_EQ(box->ZeroMode(), 0);
    box->setZeroMode(-1);
    EXPECT_EQ(box->ZeroMode(), -1);
    box->setZeroMode(3);
    EXPECT_EQ(box->ZeroMode(), 3);
}

TEST_F(M_DegitTest, PaintsTheValueRightAlignedOverTheUnlitPattern)
{
    struct Case
    {
        const char *name;
        QVariant value;
        // The numbers in each row below follow this order: zero rule, fill, shift.
        qint16 zeroMode, fillZero, shift;
        QString shows;
    };
    // Rule 0 blanks a zero, and filling does not bring it back. Rule 1 shows zero, rule 2 shows -1
    // as "0" and blanks a real zero, and rule 3 shows an empty value as "0" but leaves a space
    // blank. Text that is too long keeps its last digits, so 1234 becomes "234". A shift of 2
    // moves 5 from the last position to the first.
    const Case cases[] = {
        {"zero under rule 0", s16(0), 0, 0, 0, "   "},
        {"zero under rule 1", s16(0), 1, 0, 0, "  0"},
        {"zero filled under rule 1", s16(0), 1, 3, 0, "000"},
        {"zero filled under rule 0", s16(0), 0, 3, 0, "   "},
        {"minus one under rule 2", s16(-1), 2, 0, 0, "  0"},
        {"zero under rule 2", s16(0), 2, 0, 0, "   "},
        {"empty under rule 2", QString(), 2, 0, 0, "   "},
        {"minus one under rule 0", s16(-1), 0, 0, 0, " -1"},
        {"minus one under rule 1", s16(-1), 1, 0, 0, " -1"},
        {"blank under rule 1", QStringLiteral(" "), 1, 0, 0, "   "},
        {"blank under rule 3", QStringLiteral(" "), 3, 0, 0, "   "},
        {"empty under rule 3", QString(), 3, 0, 0, "  0"},
        {"1234 in three digits", s16(1234), 0, 0, 0, "234"},
        {"shift 1", s16(5), 0, 0, 1, " 5 "},
        {"shift 2", s16(5), 0, 0, 2, "5  "},
        {"fill 3", s16(7), 0, 3, 0, "007"},
        {"fare", s16(230), 0, 0, 0, "230"},
    };
    for (const Case &c : cases) {
        auto box = fareBox();
        // The rules go in before the value because their setters do not repaint; setValue draws
        // with whatever is stored by then.
        box->setZeroMode(c.zeroMode);
        box->setFillZero(c.fillZero);
        box->setShift(c.shift);
        box->setValue(c.value);
        EXPECT_EQ(readBox(*box), c.shows) << c.name;
    }
}

TEST_F(M_DegitTest, EveryFaceAndSizeLinesTheValueUpWithThePattern)
{
    for (qint16 style = 0; style < 3; ++style) {
        for (qint16 size = 0; size < 4; ++size) {
            M_Degit box;
            box.setDegitStyle(style);
            box.setDegitSize(size);
            box.setKeta(5);
            // Five characters fill all five positions, so an error in cell width or spacing would
            // show at one of them.
            box.setValue(QStringLiteral("-1290"));
            EXPECT_EQ(readBox(box), QStringLiteral("-1290")) << style << "/" << size;
            // A shorter value on the same box also shows that the earlier digits are gone from the
            // leading positions.
            box.setValue(s16(47));
            EXPECT_EQ(readBox(box), QStringLiteral("   47")) << style << "/" << size;
        }
    }
}

TEST_F(M_DegitTest, RuleSettersWaitForTheNextRepaint)
{
    auto box = fareBox();
    box->setValue(s16(5));
    const QImage before = box->image().copy();
    box->setZeroMode(1);
    box->setShift(1);
    box->setFillZero(2);
    box->setUserSet(false);
    EXPECT_EQ(box->image(), before);
    // The displayed text is that of the last repaint, so it does not follow the stored rules
    // either.
    EXPECT_EQ(box->displayText(), QStringLiteral("5"));
    // Any repainting setter applies them.
    box->setDegitForeColor(0x72D2F8);
    // The value 5 filled to two digits is "05", and a shift of one leaves the last position blank.
    EXPECT_EQ(readBox(*box), QStringLiteral("05 "));
}

TEST_F(M_DegitTest, LoweringKetaAfterFillingShowsTheLastDigits)
{
    M_Degit box;
    // Keta has to be raised first: with the default of 4, the fill of 5 would be capped at 4.
    box.setKeta(5);
    box.setFillZero(5);
    box.setValue(s16(7));
    EXPECT_EQ(readBox(box), QStringLiteral("00007"));
    box.setKeta(3);
    // Lowering Keta does not cap the stored fill again. The text is still built as "00007" and its
    // last three digits are shown.
    EXPECT_EQ(box.FillZero(), 5);
    EXPECT_EQ(readBox(box), QStringLiteral("007"));
}

TEST_F(M_DegitTest, ValueReadsBackAsItWasSet)
{
    M_Degit box;
    // 70000 does not fit in 16 bits and must come back whole, so the value cannot be narrowed on
    // its way through.
    const QVariant values[] = {s16(-1), 1.5, QStringLiteral("abc"), QString(), 70000};
    for (const QVariant &v : values) {
        box.setValue(v);
        EXPECT_EQ(box.Value(), v);
        // Checked separately because QVariant can compare different numeric types as equal, such
        // as a Short and an Int that both hold -1.
        EXPECT_EQ(box.Value().typeId(), v.typeId());
    }
}

TEST_F(M_DegitTest, EverySetterNamesItsProperty)
{
    M_Degit box;
    Notifications spy(&box);
    box.setBaseForeColor(1);
    box.setDegitForeColor(2);
    box.setBackColor(3);
    box.setFillZero(1);
    box.setZeroMode(1);
    box.setShift(1);
    box.setKeta(3);
    box.setDegitSize(1);
    box.setDegitStyle(1);
    box.setValue(s16(3));
    box.setUserSet(false);
    box.setValue(s16(3)); // the same value again still notifies
    // One name per call and in call order; setters that also resize the box, such as setKeta,
    // report only their own property.
    EXPECT_EQ(spy.names,
        (QStringList {"BaseForeColor", "DegitForeColor", "BackColor", "FillZero", "ZeroMode",
            "Shift", "Keta", "DegitSize", "DegitStyle", "Value", "UserSet", "Value"}));
}

TEST_F(M_DegitTest, BackColorErasesAndRepaints)
{
    auto box = fareBox();
    box->setValue(s16(12));
    box->setBackColor(0x0000FF); // red as a COLORREF
    // The two opposite corners show that the new background reaches the edges of the image.
    EXPECT_EQ(box->image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(box->image().pixel(box->width() - 1, box->height() - 1), qRgb(255, 0, 0));
    EXPECT_EQ(box->BackColor(), 0x0000FFu);
    // Still the value over the unlit pattern, on the new background.
    int lit = 0, unlit = 0;
    for (int y = 0; y < box->height(); ++y)
        for (int x = 0; x < box->width(); ++x) {
            // readBox expects the default background, so the pixels of each colour are counted
            // here; the comparison adds 1 or 0.
            lit += box->image().pixel(x, y) == Lit;
            unlit += box->image().pixel(x, y) == Unlit;
        }
    EXPECT_GT(lit, 0);
    EXPECT_GT(unlit, 0);
}

TEST_F(M_DegitTest, TheThreeColoursAtOnceEndAsTheThreeSettersDo)
{
    auto apart = fareBox();
    auto together = fareBox();
    for (M_Degit *box : {apart.get(), together.get()})
        box->setValue(s16(85));
    // The separate setters run in the same order as the arguments of setColours, which is also the
    // order of the names expected below.
    apart->setBackColor(0x00112233);
    apart->setBaseForeColor(0x00445566);
    apart->setDegitForeColor(0x00778899);
    // Created after setValue, so that the list holds only what setColours raises.
    Notifications spy(together.get());
    together->setColours(0x00112233, 0x00445566, 0x00778899);
    EXPECT_EQ(together->image(), apart->image());
    EXPECT_EQ(together->BackColor(), 0x00112233u);
    EXPECT_EQ(together->BaseForeColor(), 0x00445566u);
    EXPECT_EQ(together->DegitForeColor(), 0x00778899u);
    EXPECT_EQ(spy.names, (QStringList {"BackColor", "BaseForeColor", "DegitForeColor"}));
}

TEST_F(M_DegitTest, ResetDegitLightsOrBlanksAndKeepsTheRules)
{
    auto box = fareBox();
    box->setZeroMode(1);
    box->setShift(1);
    box->setFillZero(2);
    box->setValue(s16(4));

    box->ResetDegit(true);
    // Drawn past the rules: with the stored shift of 1 the last position would be blank.
    EXPECT_EQ(readBox(*box), QStringLiteral("888"));
    EXPECT_EQ(box->Value().toString(), QStringLiteral("888"));
    EXPECT_EQ(box->ZeroMode(), 1);
    EXPECT_EQ(box->Shift(), 1);
    EXPECT_EQ(box->FillZero(), 2);

    // Blanking draws without the rules; the next repaint applies them to "".
    box->ResetDegit(false);
    EXPECT_EQ(readBox(*box), QStringLiteral("   "));
    EXPECT_EQ(box->Value().toString(), QString());
    EXPECT_EQ(box->ZeroMode(), 1);
    box->setBaseForeColor(0x969696);
    // The empty value is filled to "00" and then shifted by one, which leaves the last position
    // blank.
    EXPECT_EQ(readBox(*box), QStringLiteral("00 "));
}

TEST_F(M_DegitTest, APersistedSetIsTakenAsStored)
{
    // Most of these numbers lie beyond the limits of the setters, such as Keta 20 against 15. The
    // constructor stores them without applying those limits.
    const QVariantMap stored {{"Keta", s16(20)}, {"Shift", s16(25)}, {"ZeroMode", s16(7)},
        {"FillZero", s16(30)}, {"DegitSize", s16(9)}, {"DegitStyle", s16(5)},
        {"BackColor", 0x0000FFu}, {"Value", QStringLiteral("12")}, {"UserSet", false},
        {"BaseForeColor", 0x010203u}};
    // A default box, needed only as the reference for the size, which must not follow the stored
    // Keta or size class.
    M_Degit plain;
    M_Degit box(stored);
    EXPECT_EQ(box.Keta(), 20);
    EXPECT_EQ(box.Shift(), 25);
    EXPECT_EQ(box.ZeroMode(), 7);
    EXPECT_EQ(box.FillZero(), 30);
    EXPECT_EQ(box.DegitSize(), 9);
    EXPECT_EQ(box.DegitStyle(), 5);
    EXPECT_EQ(box.Value(), QVariant(QStringLiteral("12")));
    EXPECT_FALSE(box.UserSet());
    EXPECT_EQ(box.BaseForeColor(), 0x010203u);
    EXPECT_EQ(box.DegitForeColor(), 0x72D2F8u); // missing: default
    // The owner's layout gives the size, and nothing is drawn but the background.
    EXPECT_EQ(box.size(), plain.size());
    EXPECT_EQ(box.displayText(), QString());
    for (int y = 0; y < box.image().height(); ++y)
        for (int x = 0; x < box.image().width(); ++x)
            ASSERT_EQ(box.image().pixel(x, y), qRgb(255, 0, 0));

    // Stored entries laid over the defaults, so keys absent from the stored set, such as
    // DegitForeColor, are expected with their default values.
    QVariantMap expected = M_Degit::defaultPropertySet();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        expected.insert(it.key(), it.value());
    EXPECT_EQ(box.propertySet(), expected);
    // Building a second box from the first one's set must lose nothing, including values outside
    // the limits.
    EXPECT_EQ(M_Degit(box.propertySet()).propertySet(), expected);

    // ResetDegit puts the remembered rules back through the setters.
    box.ResetDegit(true);
    // The stored Keta of 20 stays in force, so the setters now limit by it: Shift 25 becomes 19,
    // FillZero 30 becomes 20, and zero rule 7 becomes 0.
    EXPECT_EQ(box.Value().toString(), QString(20, u'8'));
    EXPECT_EQ(box.Shift(), 19);
    EXPECT_EQ(box.ZeroMode(), 0);
    EXPECT_EQ(box.FillZero(), 20);
}

TEST_F(M_DegitTest, APersistedSetWithMissingOrBadKeysTakesDefaults)
{
    // Text that is no number gives the default, while a number too large for 16 bits stops at
    // 32767; plain narrowing would turn 100000 into -31072.
    M_Degit box(QVariantMap {{"Keta", QStringLiteral("abc")}, {"Shift", 100000}});
    EXPECT_EQ(box.Keta(), 4);
    EXPECT_EQ(box.Shift(), 32767);
    EXPECT_EQ(box.propertySet().value("Value"), s16(0));
    // The names come in a fixed order of their own, unlike the keys of a QVariantMap, which are
    // sorted.
    EXPECT_EQ(M_Degit::propertyNames(),
        (QStringList {"BaseForeColor", "DegitForeColor", "FillZero", "ZeroMode", "Shift", "Keta",
            "DegitSize", "DegitStyle", "Value", "UserSet", "BackColor"}));
    EXPECT_EQ(QStringList(M_Degit::defaultPropertySet().keys()).size(), 11);
}

TEST_F(M_DegitTest, ShowSetDlgTakesWhatTheDialogLeavesAndRepaints)
{
    auto box = fareBox();
    box->setValue(s16(5));
    box->setZeroMode(2);
    box->setShift(1);
    box->setFillZero(2);
    QWidget *owner = nullptr;
    qint16 keta = 0, inZero = 0, inShift = 0, inFill = 0;
    // The result is passed back to the caller but does not decide whether the values are taken: 0
    // stores them just as 1 and 5 do.
    for (int result : {1, 0, 5}) {
        setCall_dlg100Handler(
            [&](QWidget *o, qint16 k, qint16 &zeroMode, qint16 &shift, qint16 &fillZero) {
                owner = o;
                keta = k;
                inZero = zeroMode;
                inShift = shift;
                inFill = fillZero;
                zeroMode = 9; // beyond every limit: stored as it comes
                shift = 1;
                fillZero = 3;
                return result;
            });
        // The previous round left 9 behind, so the rule is set back for the check of what the
        // handler receives. The recorder comes after it, to leave this call's notification out.
        box->setZeroMode(2);
        Notifications spy(box.get());
        EXPECT_EQ(box->ShowSetDlg(), result);
        EXPECT_EQ(owner, box.get());
        EXPECT_EQ(keta, 3);
        EXPECT_EQ(inZero, 2);
        EXPECT_EQ(box->ZeroMode(), 9);
        EXPECT_EQ(box->Shift(), 1);
        EXPECT_EQ(box->FillZero(), 3);
        EXPECT_TRUE(spy.names.isEmpty());
        // Repainted with the new rules: "005" shifted one position.
        EXPECT_EQ(readBox(*box), QStringLiteral("05 "));
    }
    // Checked after the last round, which starts from what the round before stored; the fill is
    // therefore 3 and no longer the 2 set at the top.
    EXPECT_EQ(inShift, 1);
    EXPECT_EQ(inFill, 3);
}

class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    // QWidget's default double-click handler calls mousePressEvent, so a double-click that got
    // through to the window would be counted as well.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST_F(M_DegitTest, DoubleClickIsReportedAndPressesStayInTheBox)
{
    PressCounter window;
    window.resize(200, 100);
    // The window is the parent and deletes the box when it goes out of scope.
    auto *box = new M_Degit(&window);
    box->move(10, 10);
    window.show();
    int doubleClicks = 0;
    QObject::connect(box, &M_Degit::DblClick, [&] { ++doubleClicks; });
    sendMouse(box, QEvent::MouseButtonPress);
    sendMouse(box, QEvent::MouseButtonRelease);
    sendMouse(box, QEvent::MouseButtonDblClick);
    sendMouse(box, QEvent::MouseButtonRelease);
    EXPECT_EQ(doubleClicks, 1);
    // Neither the press nor the double-click reaches the window under the box.
    EXPECT_EQ(window.presses, 0);
    // A press outside the box, which covers 10 to 61 across and 10 to 29 down, shows that the
    // counter does work.
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(150, 80));
    EXPECT_EQ(window.presses, 1);
}

TEST_F(M_DegitTest, AssistiveTechnologyReadsWhatTheBoxShows)
{
    auto box = fareBox();
    box->setAccessibleName(QStringLiteral("Degit(1)"));
    // Qt owns the returned interface, so the test does not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box.get());
    ASSERT_NE(accessible, nullptr);
    // Asks again on each call, so each check sees the description as it is at that moment.
    auto description = [&] { return accessible->text(QAccessible::Description); };
    EXPECT_EQ(description(), QString());

    box->setValue(s16(230));
    EXPECT_EQ(description(), QStringLiteral("230"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Degit(1)"));
    box->setShift(2);
    // setShift alone does not repaint; setting the value does. The description holds the text
    // before shifting, so no trailing blanks are read out.
    box->setValue(s16(5));
    EXPECT_EQ(description(), QStringLiteral("5"));
    box->setShift(0);
    box->setValue(s16(0));
    // A zero blanked by rule 0 is described as empty, matching what can be seen.
    EXPECT_EQ(description(), QString());
    box->ResetDegit(true);
    EXPECT_EQ(description(), QStringLiteral("888"));
}

} // namespace
