/*
 * Checks the texts and the top position that a numbering style gives to the 32 labels of a board.
 * A table lists sample labels for each style with and without the leading zero, and a loop then
 * derives the remaining numbers from the style. The texts are optional, so the tests keep a label
 * with an empty text apart from one with no text at all. Styles and labels outside their ranges
 * and the full-width conversion have tests of their own.
 */
#include "board/SeirikenLabels.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct StyleCase
{
    qint16 style;
    qint16 pad;
    std::optional<QString> first; // label 1
    QString second; // label 2
    QString tenth; // label 10
    QString last; // label 32
    int top;
};

// Stored in the optional as a value, so it stands for a text that is empty, not for a missing one.
const QString none; // an empty label text

// Styles 0 and 1 number label 1 as well, from 1 and from 0. From style 2 on, label 1 has a word or
// an empty text and sits at 27 instead of 26; label 2 then starts at 1 for even styles and at 2
// for odd ones.
const StyleCase kStyles[] = {
    {0, 0, u"１"_s, u"２"_s, u"１０"_s, u"３２"_s, 26},
    {0, 1, u"０１"_s, u"０２"_s, u"１０"_s, u"３２"_s, 26},
    {1, 0, u"０"_s, u"１"_s, u"９"_s, u"３１"_s, 26},
    {1, 1, u"００"_s, u"０１"_s, u"０９"_s, u"３１"_s, 26},
    {2, 0, u"な し"_s, u"１"_s, u"９"_s, u"３１"_s, 27},
    {2, 1, u"な し"_s, u"０１"_s, u"０９"_s, u"３１"_s, 27},
    {3, 0, u"な し"_s, u"２"_s, u"１０"_s, u"３２"_s, 27},
    {3, 1, u"な し"_s, u"０２"_s, u"１０"_s, u"３２"_s, 27},
    {4, 0, u"無 券"_s, u"１"_s, u"９"_s, u"３１"_s, 27},
    {4, 1, u"無 券"_s, u"０１"_s, u"０９"_s, u"３１"_s, 27},
    {5, 0, u"無 券"_s, u"２"_s, u"１０"_s, u"３２"_s, 27},
    {5, 1, u"無 券"_s, u"０２"_s, u"１０"_s, u"３２"_s, 27},
    {6, 0, u"券なし"_s, u"１"_s, u"９"_s, u"３１"_s, 27},
    {6, 1, u"券なし"_s, u"０１"_s, u"０９"_s, u"３１"_s, 27},
    {7, 0, u"券なし"_s, u"２"_s, u"１０"_s, u"３２"_s, 27},
    {7, 1, u"券なし"_s, u"０２"_s, u"１０"_s, u"３２"_s, 27},
    {8, 0, u"券無し"_s, u"１"_s, u"９"_s, u"３１"_s, 27},
    {8, 1, u"券無し"_s, u"０１"_s, u"０９"_s, u"３１"_s, 27},
    {9, 0, u"券無し"_s, u"２"_s, u"１０"_s, u"３２"_s, 27},
    {9, 1, u"券無し"_s, u"０２"_s, u"１０"_s, u"３２"_s, 27},
    {10, 0, none, u"１"_s, u"９"_s, u"３１"_s, 27},
    {10, 1, none, u"０１"_s, u"０９"_s, u"３１"_s, 27},
    {11, 0, none, u"２"_s, u"１０"_s, u"３２"_s, 27},
    {11, 1, none, u"０２"_s, u"１０"_s, u"３２"_s, 27},
};

} // namespace

TEST(SeirikenLabels, EveryStyleWithAndWithoutTheLeadingZero)
{
    for (const StyleCase &c : kStyles) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " pad " << c.pad);
        const SeirikenLabels labels = SeirikenLabels::forStyle(c.style, c.pad);
        EXPECT_EQ(labels.text(1), c.first);
        EXPECT_EQ(labels.text(2), c.second);
        EXPECT_EQ(labels.text(10), c.tenth);
        EXPECT_EQ(labels.text(32), c.last);
        EXPECT_EQ(labels.firstLabelTop(), c.top);
        // The numbers run on without a gap from label 2 to label 32.
        const int startAt = (c.style == 0 || (c.style >= 3 && c.style % 2 == 1)) ? 2 : 1;
        for (int i = 2; i <= 32; ++i)
            EXPECT_EQ(labels.text(i), SeirikenLabels::numberText(startAt + i - 2, c.pad != 0))
                << "label " << i;
    }
}

TEST(SeirikenLabels, AnyNonzeroPadMeansTheLeadingZero)
{
    EXPECT_EQ(SeirikenLabels::forStyle(0, -1).text(1), u"０１"_s);
    EXPECT_EQ(SeirikenLabels::forStyle(0, 7).text(9), u"０９"_s);
}

TEST(SeirikenLabels, StylesOutsideTheListWriteNoNumbers)
{
    const SeirikenLabels unset = SeirikenLabels::forStyle(-1, 1);
    EXPECT_EQ(unset.firstLabelTop(), 26);
    for (int i = 1; i <= 32; ++i)
        EXPECT_FALSE(unset.text(i).has_value()) << "label " << i;

    // Past the end of the list the word of label 1 is cleared and it moves down.
    const SeirikenLabels beyond = SeirikenLabels::forStyle(12, 0);
    EXPECT_EQ(beyond.firstLabelTop(), 27);
    // An optional without a value never equals a QString, so this also proves that label 1 has a
    // text, unlike the labels after it.
    EXPECT_EQ(beyond.text(1), QString());
    for (int i = 2; i <= 32; ++i)
        EXPECT_FALSE(beyond.text(i).has_value()) << "label " << i;
}

TEST(SeirikenLabels, LabelsOutsideTheBoardHaveNoText)
{
    const SeirikenLabels labels = SeirikenLabels::forStyle(0, 0);
    EXPECT_FALSE(labels.text(0).has_value());
    EXPECT_FALSE(labels.text(33).has_value());
    EXPECT_FALSE(labels.text(-5).has_value());
}

TEST(SeirikenLabels, NumberTextIsFullWidth)
{
    struct
    {
        int n;
        bool pad;
        QString text;
    } const cases[] = {
        {0, false, u"０"_s},
        {0, true, u"００"_s},
        {5, true, u"０５"_s},
        {12, false, u"１２"_s},
        {12, true, u"１２"_s},
        {100, true, u"１００"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SeirikenLabels::numberText(c.n, c.pad), c.text) << c.n << " " << c.pad;
    // Printable ASCII moves to its full-width form, such as U+0061 to U+FF41, and the space
    // becomes the ideographic space. Characters outside ASCII pass through, as the next check
    // shows.
    EXPECT_EQ(SeirikenLabels::toFullWidth(u"a -Z~"_s), u"ａ　－Ｚ～"_s);
    EXPECT_EQ(SeirikenLabels::toFullWidth(u"券"_s), u"券"_s);
}
