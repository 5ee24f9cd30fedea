#pragma once

#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

// The sound of a recording: each lane (a sound channel, the speech) holds
// at most one sound, which starts at a sample frame and plays to its end
// or until the lane is stopped or given another sound. The lanes are added
// up, saturating, into interleaved 16-bit stereo at 48 kHz.
class AudioMix
{
public:
    using Samples = std::shared_ptr<const std::vector<qint16>>; // interleaved stereo

    static constexpr int Rate = 48000;
    static constexpr int SpeechLane = 4;
    static constexpr int LaneCount = 5;

    // The lane of a sound channel "S1" … "S4" (any case), or -1.
    static int laneOf(const QString &channel);
    // The sample frame at a time in milliseconds.
    static qint64 frameAt(qint64 ms) { return ms * Rate / 1000; }
    static qint64 msAt(qint64 frame) { return frame * 1000 / Rate; }

    // Starts a sound on a lane at frame start; what played there stops.
    void play(int lane, qint64 start, Samples samples);
    // Adds a piece to what the lane plays, without cutting what is there:
    // speech that arrives piece by piece.
    void append(int lane, qint64 start, Samples samples);
    // The lane falls silent at frame at.
    void stop(int lane, qint64 at);
    // The frame at which the lane's sound ends, or -1 when it holds none.
    qint64 endOf(int lane) const;
    // Mixes frames [from, from + count) into out, which gets 2 × count values.
    void render(qint64 from, qint64 count, std::vector<qint16> &out) const;
    // Forgets sounds that have ended by frame before.
    void forget(qint64 before);

    // Mono samples at their rate as stereo at 48 kHz, linearly interpolated.
    static std::vector<qint16> fromMono(std::span<const qint16> mono, int rate);

private:
    struct Sound
    {
        int lane = 0;
        qint64 start = 0;
        qint64 end = 0; // exclusive; earlier than the samples' end when stopped
        Samples samples;
    };
    std::vector<Sound> m_sounds;
};
