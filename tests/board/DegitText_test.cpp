/*
 * Feeds the DegitText functions mainly from tables of inputs and expected results, walked in a
 * loop. The display text is built in a fixed order: the zero rule chooses between blank, "0" and
 * the number, zero filling pads it, the shift appends spaces, and only the last Keta characters
 * stay. The other tests pin down the comparison with a number, the limits put on settings and the
 * font choice by system version.
 */
#include <gtest/gtest.h>

#include "board/DegitText.h"

namespace {

// Keeps the stored type a 16-bit integer. A bare literal such as the 42 further down makes an int
// variant instead, so both types are covered.
QVariant s16(qint16 v)
{
    return QVariant::fromValue<qint16>(v);
}

// The rows fill this by position, and four neighbouring fields share one type, so swapping two of
// them would still compile and change what the rows test.
struct TextCase
{
    const char *name;
    QVariant value;
    qint16 zeroMode;
    qint16 fillZero;
    qint16 shift;
    qint16 keta;
    QString expected;
};

// Modes 0 to 3 differ on 0, an empty value and -1: mode 0 blanks the first two, mode 1 writes "0"
// for both, mode 2 blanks them but turns -1 into "0", and mode 3 writes "0" for all three. A
// single space passes through under each of them.
TEST(DegitTextTest, DisplayTextFollowsZeroRuleFillShiftAndKeta)
{
    const QString empty;
    const QString blank = QStringLiteral(" ");
    const QString zeroText = QStringLiteral("0");
    // Row "shift after fill" shows the order: 7 is filled to "07", the shift of 1 makes "07 ", and
    // Keta 3 keeps it whole. Row "filled text longer than keta" makes "00007" and keeps "007".
    // Filling does not count the sign, so -7 with a fill of 3 becomes "-007".
    const TextCase cases[] = {
        // Each zero rule with 0, -1, "", " ", "0" and 1234.
        {"mode0 zero", s16(0), 0, 0, 0, 3, ""},
        {"mode0 minus one", s16(-1), 0, 0, 0, 3, "-1"},
        {"mode0 empty", empty, 0, 0, 0, 3, ""},
        {"mode0 blank", blank, 0, 0, 0, 3, " "},
        {"mode0 text zero", zeroText, 0, 0, 0, 3, ""},
        {"mode0 1234", s16(1234), 0, 0, 0, 3, "234"},
        {"mode1 zero", s16(0), 1, 0, 0, 3, "0"},
        {"mode1 minus one", s16(-1), 1, 0, 0, 3, "-1"},
        {"mode1 empty", empty, 1, 0, 0, 3, "0"},
        {"mode1 blank", blank, 1, 0, 0, 3, " "},
        {"mode1 text zero", zeroText, 1, 0, 0, 3, "0"},
        {"mode1 1234", s16(1234), 1, 0, 0, 3, "234"},
        {"mode2 zero", s16(0), 2, 0, 0, 3, ""},
        {"mode2 minus one", s16(-1), 2, 0, 0, 3, "0"},
        {"mode2 empty", empty, 2, 0, 0, 3, ""},
        {"mode2 blank", blank, 2, 0, 0, 3, " "},
        {"mode2 text zero", zeroText, 2, 0, 0, 3, ""},
        {"mode2 text minus one", QStringLiteral("-1"), 2, 0, 0, 3, "0"},
        {"mode2 1234", s16(1234), 2, 0, 0, 3, "234"},
        {"mode3 zero", s16(0), 3, 0, 0, 3, "0"},
        {"mode3 minus one", s16(-1), 3, 0, 0, 3, "0"},
        {"mode3 empty", empty, 3, 0, 0, 3, "0"},
        {"mode3 blank", blank, 3, 0, 0, 3, " "},
        {"mode3 text zero", zeroText, 3, 0, 0, 3, "0"},
        {"mode3 1234", s16(1234), 3, 0, 0, 3, "234"},
        {"negative mode leaves zero", s16(0), -1, 0, 0, 3, "0"},
        {"negative mode leaves empty", empty, -5, 0, 0, 3, ""},
        {"mode 4 as stored is no rule", s16(0), 4, 0, 0, 3, "0"},
        {"never set counts as empty", QVariant(), 1, 0, 0, 3, "0"},
        // Zero filling.
        {"fill 7", s16(7), 0, 3, 0, 3, "007"},
        {"fill zero under mode1", s16(0), 1, 3, 0, 3, "000"},
        {"fill zero under mode0 stays blank", s16(0), 0, 3, 0, 3, ""},
        {"fill numeric text", QStringLiteral("7"), 0, 3, 0, 3, "007"},
        {"fill rounds a double", 6.5, 0, 3, 0, 3, "007"},
        {"fill negative", s16(-7), 0, 3, 0, 4, "-007"},
        {"fill leaves other text", QStringLiteral("ab"), 0, 3, 0, 3, "ab"},
        {"fill shorter than the value", s16(1234), 0, 2, 0, 5, "1234"},
        {"negative fill fills nothing", s16(7), 0, -2, 0, 3, "7"},
        {"filled text longer than keta", s16(7), 0, 5, 0, 3, "007"},
        // Shift.
        {"shift 1", s16(5), 0, 0, 1, 3, "5 "},
        {"shift 2", s16(5), 0, 0, 2, 3, "5  "},
        {"shift pushes digits out", s16(123), 0, 0, 1, 3, "23 "},
        {"shift of a blank box", s16(0), 0, 0, 2, 3, "  "},
        {"shift after fill", s16(7), 0, 2, 1, 3, "07 "},
        {"negative shift as stored", s16(5), 0, 0, -3, 3, "5"},
        // Numbers in plain decimal form, and the last Keta characters.
        {"double", 1.5, 0, 0, 0, 4, "1.5"},
        {"large double", 1e20, 0, 0, 0, 15, "000000000000000"},
        {"int", 42, 0, 0, 0, 4, "42"},
        {"keta 15 keeps all", QStringLiteral("123456789012345"), 0, 0, 0, 15, "123456789012345"},
        {"keta 1", s16(1234), 0, 0, 0, 1, "4"},
        {"keta 0 as stored", s16(5), 0, 0, 0, 0, ""},
        {"keta negative as stored", s16(5), 0, 0, 0, -2, ""},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(
            DegitText::displayText(c.value, c.zeroMode, c.fillZero, c.shift, c.keta), c.expected)
            << c.name;
    }
}

// A text equals a number only if the whole of it reads as one, apart from spaces around it. Hex,
// grouping commas and half-finished forms such as "1e" give false, not an error. A value never set
// is not equal to 0 either, although mode 1 shows "0" for it.
TEST(DegitTextTest, EqualityWithANumberReadsTextsButNeverFails)
{
    struct Case
    {
        QVariant value;
        double n;
        bool equal;
    };
    const Case cases[] = {
        {s16(0), 0, true},
        {0.0, 0, true},
        {QStringLiteral("0"), 0, true},
        {QStringLiteral("-1"), -1, true},
        {QStringLiteral(" 0 "), 0, true},
        {QStringLiteral("0.0"), 0, true},
        {QStringLiteral("-1e0"), -1, true},
        {QStringLiteral(""), 0, false},
        {QStringLiteral(" "), 0, false},
        {QStringLiteral("abc"), 0, false},
        {QStringLiteral("0x0"), 0, false},
        {QStringLiteral("1,000"), 1000, false},
        {QStringLiteral("nan"), 0, false},
        {QStringLiteral("-"), 0, false},
        {QStringLiteral("."), 0, false},
        {QStringLiteral("1e"), 1, false},
        {QVariant(), 0, false},
        {s16(-1), -1, true},
        {s16(-1), 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DegitText::equalsNumber(c.value, c.n), c.equal)
            << c.value.toString().toStdString() << " vs " << c.n;
    }
}

TEST(DegitTextTest, TextOfANumberIsItsPlainDecimalForm)
{
    EXPECT_EQ(DegitText::textOf(s16(-32768)), QStringLiteral("-32768"));
    // This double needs 17 significant digits to be read back unchanged; a shorter fixed precision
    // would print 0.3 and fail here.
    EXPECT_EQ(DegitText::textOf(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(DegitText::textOf(250.0), QStringLiteral("250"));
    EXPECT_EQ(DegitText::textOf(-0.0), QStringLiteral("0"));
    // No exponent may appear, because cutting to the last Keta characters would then keep pieces
    // of it as if they were digits.
    EXPECT_EQ(DegitText::textOf(1e21), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(DegitText::textOf(QStringLiteral("ab c")), QStringLiteral("ab c"));
}

// Values out of range are not all treated alike. A Keta outside 1 to 15 becomes 4, not the nearest
// limit, while a fill is cut to Keta and a shift to between 0 and Keta - 1. Negative fills and
// modes pass unchanged, so the display text has to cope with them.
TEST(DegitTextTest, SetterLimits)
{
    struct Case
    {
        const char *name;
        qint16 got;
        qint16 expected;
    };
    using namespace DegitText;
    const Case cases[] = {
        {"keta 0", limitKeta(0), 4},
        {"keta 1", limitKeta(1), 1},
        {"keta 15", limitKeta(15), 15},
        {"keta 16", limitKeta(16), 4},
        {"keta -3", limitKeta(-3), 4},
        {"size 1", limitDegitSize(1), 1},
        {"size 3", limitDegitSize(3), 3},
        {"size 4", limitDegitSize(4), 0},
        {"size -1", limitDegitSize(-1), 0},
        {"fill above keta", limitFillZero(5, 3), 3},
        {"fill at keta", limitFillZero(3, 3), 3},
        {"fill has no lower limit", limitFillZero(-7, 3), -7},
        {"mode 3", limitZeroMode(3), 3},
        {"mode 4", limitZeroMode(4), 0},
        {"mode 7", limitZeroMode(7), 0},
        {"negative mode passes", limitZeroMode(-2), -2},
        {"shift above keta-1", limitShift(5, 3), 2},
        {"shift at keta-1", limitShift(2, 3), 2},
        {"shift negative", limitShift(-1, 3), 0},
        // With a stored Keta of 0 the upper limit is -1, and the lower one wins.
        {"shift on keta 0", limitShift(3, 0), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// Platform 1, and platform 2 at major 4, get an extra of 1 and no bold; the other rows get 0 and
// bold. Both numbers count together: major 4 on platform 16 falls in the second group.
TEST(DegitTextTest, FontRuleFromTheSystemVersion)
{
    struct Case
    {
        qint32 platformId;
        qint32 major;
        qint32 charExtra;
        bool bold;
    };
    const Case cases[] = {
        {1, 4, 1, false}, // 95, 98, Me
        {1, 3, 1, false}, // the 9x family at any version
        {2, 4, 1, false}, // NT 4.0
        {2, 5, 0, true}, // 2000, XP
        {2, 6, 0, true}, // Vista and later
        {2, 10, 0, true},
        {16, 4, 0, true}, // a Linux 4.x kernel is no NT 4
        {16, 6, 0, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DegitText::charExtraFor(c.platformId, c.major), c.charExtra)
            << c.platformId << "/" << c.major;
        EXPECT_EQ(DegitText::degitBoldFor(c.platformId, c.major), c.bold)
            << c.platformId << "/" << c.major;
    }
}

} // namespace
