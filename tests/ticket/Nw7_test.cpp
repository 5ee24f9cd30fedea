/*
 * Checks the NW-7 bar code encoder against patterns written out by hand, then checks the number of
 * wide elements in a character, the input it refuses and the step from a pattern to element
 * widths. The hand-made table feeds the first test; the others build their input on the spot.
 */
#include <gtest/gtest.h>

#include "ticket/Nw7.h"

namespace {

// Patterns worked out by hand from the symbology's table (bar, space, bar,
// space, bar, space, bar; w = wide), with a narrow space between characters.
struct PatternCase
{
    const char *text;
    const char *pattern;
};

// The last entry has no data at all: a start and a stop character alone still make a valid symbol.
const PatternCase Patterns[] = {
    {"A1B",
        "nnwwnwn"
        "n"
        "nnnnwwn"
        "n"
        "nwnwnnw"},
    {"D0.9C",
        "nnnwwwn"
        "n"
        "nnnnnww"
        "n"
        "wnwnwnn"
        "n"
        "wnnwnnn"
        "n"
        "nnnwnww"},
    {"C-$:/+A",
        "nnnwnww"
        "n"
        "nnnwwnn"
        "n"
        "nnwwnnn"
        "n"
        "wnnnwnw"
        "n"
        "wnwnnnw"
        "n"
        "nnwnwnw"
        "n"
        "nnwwnwn"},
    {"B2345678B",
        "nwnwnnw"
        "n"
        "nnnwnnw"
        "n"
        "wwnnnnn"
        "n"
        "nnwnnwn"
        "n"
        "wnnnnwn"
        "n"
        "nwnnnnw"
        "n"
        "nwnnwnn"
        "n"
        "nwwnnnn"
        "n"
        "nwnwnnw"},
    {"AB",
        "nnwwnwn"
        "n"
        "nwnwnnw"},
};

} // namespace

TEST(Nw7, PatternsMatchTheTableWorkedByHand)
{
    for (const PatternCase &c : Patterns)
        EXPECT_EQ(Nw7::pattern(QString::fromLatin1(c.text)), QString::fromLatin1(c.pattern))
            << c.text;
}

TEST(Nw7, EveryCharacterHasSevenElementsAndTheRightNumberOfWideOnes)
{
    // Digits, "-" and "$" have two wide elements; the rest three.
    for (const QChar c : QStringLiteral("0123456789-$:/.+")) {
        // Three characters of seven elements and two gaps make 23. The middle one begins after the
        // first seven and one gap, at index 8.
        const QString pattern = Nw7::pattern(QStringLiteral("A") + c + QStringLiteral("A"));
        ASSERT_EQ(pattern.size(), 23) << c.toLatin1();
        const QString middle = pattern.mid(8, 7);
        const int wide = int(middle.count(QLatin1Char('w')));
        EXPECT_EQ(wide, QStringLiteral("0123456789-$").contains(c) ? 2 : 3) << c.toLatin1();
    }
}

TEST(Nw7, RefusesWhatItCannotHold)
{
    // An empty pattern is the refusal, here for a missing start or stop, a letter outside the set,
    // lower case, a start letter among the data and a space.
    for (const char *text : {"", "A", "1234", "A12", "12B", "AEB", "A1aB", "AA1B", "a1b", "A 1B"})
        EXPECT_TRUE(Nw7::pattern(QString::fromLatin1(text)).isEmpty()) << text;
    EXPECT_TRUE(Nw7::pattern(QStringLiteral("A１B")).isEmpty()); // a full-width digit
    EXPECT_FALSE(Nw7::isDataCharacter(QLatin1Char('A')));
    EXPECT_FALSE(Nw7::isStartStop(QLatin1Char('1')));
}

TEST(Nw7, ElementWidthsFollowThePattern)
{
    // The two numbers are the narrow and the wide width, in that order.
    EXPECT_EQ(Nw7::elementWidths(u"nwwn", 2, 5), (QList<int> {2, 5, 5, 2}));
}
