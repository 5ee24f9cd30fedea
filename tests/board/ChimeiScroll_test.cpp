#include <gtest/gtest.h>

#include "board/ChimeiScroll.h"

namespace {

using Phase = ChimeiScroll::Phase;

// A 224-px canvas (seven pieces) in the 192-px column, Speed 5, a pause of
// 1500 ms, started at 0 ms: the first pass runs at 1500.5 ms, each pass
// raises the canvas by 0.025 px, and the canvas restarts once its top has
// reached −416 px: after 24320 passes, at 13660 ms.
class ScrollFromZero : public ::testing::Test
{
protected:
    static constexpr int Viewport = 192;
    static constexpr int Canvas = 224;
    void SetUp() override { scroll.start(0, Viewport, Canvas, 1500); }
    void runTo(qint64 ms, qint16 speed = 5, qint32 wait = 1500)
    {
        scroll.advanceTo(ms, speed, wait, Viewport);
    }
    ChimeiScroll scroll;
};

TEST_F(ScrollFromZero, PositionFollowsElapsedTime)
{
    struct Case
    {
        qint64 ms;
        Phase phase;
        int top;
    };
    const Case cases[] = {
        {0, Phase::Pausing, 192}, // below the column: blank
        {1499, Phase::Pausing, 192}, //
        {1500, Phase::Passing, 192}, // the first pass is due half a ms later
        {1501, Phase::Passing, 192}, // two passes: 191.95
        {2500, Phase::Passing, 142}, // 2000 passes: 50 px a second
        {5340, Phase::Passing, 0}, // the name fills the column
        {9820, Phase::Passing, -224}, // its end has left at the top
        {13659, Phase::Passing, -416}, // 24318 passes: −415.95, still running
        {13660, Phase::Pausing, 192}, // restart: back below the column
        {15159, Phase::Pausing, 192}, {15160, Phase::Passing, 192},
        {16160, Phase::Passing, 142}, // the second pass goes as the first
    };
    for (const Case &c : cases) {
        // Whether reached in one step or frame by frame, the position is the same.
        ChimeiScroll jumped;
        jumped.start(0, Viewport, Canvas, 1500);
        jumped.advanceTo(c.ms, 5, 1500, Viewport);
        runTo(c.ms);
        EXPECT_EQ(scroll.phase(), c.phase) << c.ms;
        EXPECT_EQ(scroll.canvasTop(), c.top) << c.ms;
        EXPECT_EQ(jumped.phase(), c.phase) << c.ms;
        EXPECT_EQ(jumped.canvasTop(), c.top) << c.ms;
        EXPECT_DOUBLE_EQ(jumped.position(), scroll.position()) << c.ms;
    }
}

TEST_F(ScrollFromZero, RestartTestIsMadeInSinglePrecision)
{
    // The summed steps land a hair above −416 in double precision; in single
    // precision top + height reaches −192 exactly on pass 24320.
    runTo(13659);
    runTo(13659 + 0); // nothing more is due
    EXPECT_EQ(scroll.phase(), Phase::Passing);
    EXPECT_LT(scroll.position(), -415.9);
    runTo(13660);
    EXPECT_EQ(scroll.phase(), Phase::Pausing);
}

TEST_F(ScrollFromZero, FrameByFrameMatchesOneJump)
{
    for (qint64 t = 0; t <= 20000; t += 16)
        runTo(t);
    ChimeiScroll jumped;
    jumped.start(0, Viewport, Canvas, 1500);
    jumped.advanceTo(20000 - 20000 % 16, 5, 1500, Viewport);
    EXPECT_EQ(scroll.phase(), jumped.phase());
    EXPECT_DOUBLE_EQ(scroll.position(), jumped.position());
}

TEST_F(ScrollFromZero, WaitChangedDuringAPassAppliesToTheNextPause)
{
    runTo(5000, 5, 1500);
    runTo(13660, 5, 300); // the slider moved during the pass
    EXPECT_EQ(scroll.phase(), Phase::Pausing);
    EXPECT_EQ(scroll.msUntilNextMove(13660), 300);
    runTo(13959, 5, 3000); // a pause once begun keeps its length
    EXPECT_EQ(scroll.phase(), Phase::Pausing);
    runTo(13960, 5, 3000);
    EXPECT_EQ(scroll.phase(), Phase::Passing);
}

TEST_F(ScrollFromZero, SpeedIsReadAtEachStep)
{
    runTo(2500);
    EXPECT_EQ(scroll.canvasTop(), 142);
    runTo(3500, 10); // 2000 passes of 0.05 px
    EXPECT_EQ(scroll.canvasTop(), 42);
    runTo(60000, 0); // Speed 0 set later stops the movement
    EXPECT_EQ(scroll.phase(), Phase::Passing);
    EXPECT_EQ(scroll.canvasTop(), 42);
    runTo(61000, 5); // and it goes on from there when changed again
    EXPECT_EQ(scroll.canvasTop(), -8);
}

TEST(ChimeiScroll, SpeedZeroAtTheStartIsRaisedToOneOnce)
{
    ChimeiScroll scroll;
    scroll.start(100, 192, 224, 0);
    ChimeiScroll::Step step = scroll.advanceTo(101, 0, 0, 192);
    EXPECT_TRUE(step.raiseSpeedToOne);
    step = scroll.advanceTo(1101, 0, 0, 192); // Speed was set to 0 again
    EXPECT_FALSE(step.raiseSpeedToOne);
    // The two passes of the first step ran with Speed 1, 0.005 px each; the
    // later ones, with Speed 0, moved nothing.
    EXPECT_DOUBLE_EQ(scroll.position(), 192 - 0.005 - 0.005);
}

TEST(ChimeiScroll, RestartUsesTheColumnHeightOfTheMoment)
{
    // Speed 2000: 10 px a pass. The column became 185 px tall before the
    // first pass, so the passes start at 185 and the restart comes once
    // top + 224 ≤ −185, on pass 60; a 192-px column would go on to pass 61.
    ChimeiScroll scroll;
    scroll.start(0, 192, 224, 0);
    scroll.advanceTo(10, 2000, 0, 185);
    EXPECT_EQ(scroll.canvasTop(), 185 - 200);
    scroll.advanceTo(29, 2000, 0, 185);
    EXPECT_EQ(scroll.phase(), Phase::Passing);
    scroll.advanceTo(30, 2000, 5000, 185);
    EXPECT_EQ(scroll.phase(), Phase::Pausing);
    EXPECT_EQ(scroll.canvasTop(), 185);

    ChimeiScroll tall;
    tall.start(0, 192, 224, 0);
    tall.advanceTo(30, 2000, 5000, 192);
    EXPECT_EQ(tall.phase(), Phase::Passing);
    EXPECT_EQ(tall.canvasTop(), 192 - 600);
}

TEST(ChimeiScroll, StopPutsTheCanvasBackAtTheTop)
{
    ChimeiScroll scroll;
    scroll.start(0, 192, 224, 1500);
    scroll.advanceTo(3000, 5, 1500, 192);
    scroll.stop();
    EXPECT_FALSE(scroll.isRunning());
    EXPECT_EQ(scroll.canvasTop(), 0);
    scroll.advanceTo(9000, 5, 1500, 192);
    EXPECT_EQ(scroll.canvasTop(), 0);
}

TEST(ChimeiScroll, NegativeWaitIsNoPause)
{
    ChimeiScroll scroll;
    scroll.start(0, 192, 224, -50);
    scroll.advanceTo(0, 5, -50, 192);
    EXPECT_EQ(scroll.phase(), Phase::Passing);
}

} // namespace

TEST_F(ScrollFromZero, AHeldThreadResumesTheScrollWhereItStood)
{
    struct Case
    {
        const char *what;
        qint64 due; // when the late frame was due
        qint64 came; // when it came
        bool held;
        int top; // where the canvas stands at `came`
    };
    // At 2500 ms the canvas stands at 142 px; 50 px a second.
    const Case cases[] = {
        {"on time", 2500, 2500, false, 142},
        {"100 ms late is still a frame", 2500, 2600, false, 137},
        {"101 ms late: held", 2500, 2601, true, 142},
        {"a 3-second sound", 2500, 5500, true, 142},
        {"held during the pause", 1000, 4000, true, 192},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChimeiScroll s;
        s.start(0, Viewport, Canvas, 1500);
        s.advanceTo(c.due, 5, 1500, Viewport);
        EXPECT_EQ(s.resumeAfterHold(c.due, c.came), c.held);
        s.advanceTo(c.came, 5, 1500, Viewport);
        EXPECT_EQ(s.canvasTop(), c.top);
    }

    // After the hold the scroll goes on at its pace from where it stood,
    // and the pause held up ends that much later.
    runTo(2500);
    ASSERT_TRUE(scroll.resumeAfterHold(2500, 5500));
    runTo(6500);
    EXPECT_EQ(scroll.canvasTop(), 92);
    ChimeiScroll paused;
    paused.start(0, Viewport, Canvas, 1500);
    ASSERT_TRUE(paused.resumeAfterHold(1000, 4000));
    paused.advanceTo(4499, 5, 1500, Viewport);
    EXPECT_EQ(paused.phase(), Phase::Pausing);
    paused.advanceTo(4500, 5, 1500, Viewport);
    EXPECT_EQ(paused.phase(), Phase::Passing);
}

TEST(ChimeiScroll, NothingRunningIsNeverHeld)
{
    ChimeiScroll idle;
    EXPECT_FALSE(idle.resumeAfterHold(0, 5000));
    EXPECT_EQ(idle.canvasTop(), 0);
}
