#include "ride/RideTimeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Waiting the rest of a sound leaves its lane silent, however the sound's
// length falls between two milliseconds.
TEST(RideTimelineTest, WaitingTheRestOfASoundLeavesItsLaneSilent)
{
    const struct
    {
        qint64 startMs;
        std::size_t frames; // mono frames at the mix rate
        qint64 restMs;
    } cases[] = {
        {0, 48, 1}, // exactly 1 ms
        {0, 49, 2}, // a frame past it
        {0, 100, 3}, // 2.08 ms
        {7, 47999, 1000},
        {1000, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames);
        RideTimeline timeline;
        timeline.setRecording(true);
        timeline.setNowMs(c.startMs);
        timeline.play(AudioMix::SpeechLane,
            std::make_shared<const std::vector<qint16>>(c.frames * 2, qint16(100)));
        ASSERT_TRUE(timeline.sounding(AudioMix::SpeechLane));
        EXPECT_EQ(timeline.remainingMs(AudioMix::SpeechLane), c.restMs);
        timeline.wait(timeline.remainingMs(AudioMix::SpeechLane));
        EXPECT_FALSE(timeline.sounding(AudioMix::SpeechLane));
        EXPECT_EQ(timeline.remainingMs(AudioMix::SpeechLane), 0);
    }
}
