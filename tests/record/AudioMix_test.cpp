/*
 * Tests the sound mixer, which places sounds on lanes at frame positions and adds the lanes up
 * into 16-bit stereo. Samples are interleaved left and right, so a frame is two values, and
 * positions and counts are in frames.
 */
#include "record/AudioMix.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

AudioMix::Samples stereo(std::initializer_list<qint16> values)
{
    return std::make_shared<const std::vector<qint16>>(values);
}

std::vector<qint16> mixed(const AudioMix &mix, qint64 from, qint64 count)
{
    std::vector<qint16> out;
    mix.render(from, count, out);
    return out;
}

} // namespace

TEST(AudioMixTest, SoundsLandAtTheirFramesAndAddUpSaturating)
{
    AudioMix mix;
    mix.play(0, 2, stereo({100, -100, 3000, -3000}));
    mix.play(1, 3, stereo({30000, -30000, 5, 5}));
    // The lanes overlap in frame 3 only: 3000 + 30000 = 33000 is held at 32767, and the right
    // channel at -32768 instead of wrapping round.
    EXPECT_EQ(
        mixed(mix, 0, 6), (std::vector<qint16> {0, 0, 0, 0, 100, -100, 32767, -32768, 5, 5, 0, 0}));
    // A window that starts inside a sound reads from the right sample.
    EXPECT_EQ(mixed(mix, 3, 1), (std::vector<qint16> {32767, -32768}));
}

TEST(AudioMixTest, ALaneHoldsOneSoundThatStopsOrIsReplaced)
{
    AudioMix mix;
    mix.play(0, 0, stereo({1, 1, 2, 2, 3, 3, 4, 4}));
    // The stop frame is exclusive: frames 0 and 1 still sound, frame 2 is silent.
    mix.stop(0, 2);
    EXPECT_EQ(mixed(mix, 0, 4), (std::vector<qint16> {1, 1, 2, 2, 0, 0, 0, 0}));
    EXPECT_EQ(mix.endOf(0), 2);

    mix.play(0, 0, stereo({1, 1, 2, 2, 3, 3}));
    // The new sound cuts the old one off from frame 1 on, so frame 2 is silent although the old
    // sound reached that far.
    mix.play(0, 1, stereo({9, 9}));
    EXPECT_EQ(mixed(mix, 0, 3), (std::vector<qint16> {1, 1, 9, 9, 0, 0}));

    // Speech comes in pieces that follow each other on one lane.
    mix.append(AudioMix::SpeechLane, 10, stereo({7, 7}));
    mix.append(AudioMix::SpeechLane, 11, stereo({8, 8}));
    EXPECT_EQ(mixed(mix, 10, 2), (std::vector<qint16> {7, 7, 8, 8}));
    mix.stop(AudioMix::SpeechLane, 11);
    EXPECT_EQ(mixed(mix, 10, 2), (std::vector<qint16> {7, 7, 0, 0}));

    mix.forget(100);
    EXPECT_EQ(mix.endOf(0), -1);
    EXPECT_EQ(mix.endOf(AudioMix::SpeechLane), -1);
}

TEST(AudioMixTest, ChannelNamesMapToLanes)
{
    const struct
    {
        const char *name;
        int lane;
    } cases[] = {{"S1", 0}, {"s4", 3}, {"S0", -1}, {"S5", -1}, {"", -1}, {"S12", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(AudioMix::laneOf(QString::fromLatin1(c.name)), c.lane) << c.name;
}

TEST(AudioMixTest, MonoSpeechBecomesStereoAtTheMixRate)
{
    const std::vector<qint16> mono {0, 1000, 2000, 3000};
    const std::vector<qint16> out = AudioMix::fromMono(mono, 24000);
    // Twice as many frames, each the same on both channels, halfway between.
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[5], 1000);
    EXPECT_EQ(out[14], 3000);
    EXPECT_TRUE(AudioMix::fromMono({}, 22050).empty());
}
