/*
 * Checks, by plain function calls, which stop index a step leads to and which sound slot goes with
 * it, where std::nullopt stands for no move or no sound.
 */
#include <gtest/gtest.h>

#include "panel/Stepping.h"

TEST(Stepping, MovesWithinTheRouteAndStopsAtBothEnds)
{
    // Indexes count from 0, so with 10 stops 9 is the last. An index already past the end, such as
    // 20, does not move forward either.
    struct Case
    {
        qint16 current, count;
        bool forward;
        std::optional<qint16> next;
    } cases[] = {
        {0, 10, true, 1},
        {8, 10, true, 9},
        {9, 10, true, std::nullopt},
        {0, 10, false, std::nullopt},
        {5, 10, false, 4},
        {1, 10, false, 0},
        {20, 10, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Stepping::nextIndex(c.current, c.count, c.forward), c.next)
            << c.current << (c.forward ? " forward" : " back");
}

TEST(Stepping, TheColumnValueChoosesTheSound)
{
    // With true as the first argument the column value has no say. With false, 1 to 3 each have
    // their own slot and the other values tried have none.
    EXPECT_EQ(Stepping::soundField(true, qint16(3)), SoundSlot::Step);
    EXPECT_EQ(Stepping::soundField(true, std::nullopt), SoundSlot::Step);
    EXPECT_EQ(Stepping::soundField(false, qint16(1)), SoundSlot::StepValue1);
    EXPECT_EQ(Stepping::soundField(false, qint16(2)), SoundSlot::StepValue2);
    EXPECT_EQ(Stepping::soundField(false, qint16(3)), SoundSlot::StepValue3);
    for (qint16 v : {0, 4, -1, 230})
        EXPECT_EQ(Stepping::soundField(false, v), std::nullopt) << v;
    EXPECT_EQ(Stepping::soundField(false, std::nullopt), std::nullopt);
}
