/*
 * Mixes sounds placed on one timeline of frames, a frame being two interleaved samples. A sound
 * belongs to a lane: play() cuts off what its lane still holds, while append() leaves that alone.
 * render() changes nothing, so a span can be rendered again until forget() drops its sounds.
 */
#include "record/AudioMix.h"

#include <QString>

#include <algorithm>

int AudioMix::laneOf(const QString &channel)
{
    // "s2" and "S2" both give lane 1. The -1 for other names is a lane that play() and append()
    // ignore.
    const QString name = channel.toUpper();
    if (name.size() == 2 && name[0] == QLatin1Char('S') && name[1] >= QLatin1Char('1')
        && name[1] <= QLatin1Char('4'))
        return name[1].unicode() - '1';
    return -1;
}

void AudioMix::play(int lane, qint64 start, Samples samples)
{
    if (lane < 0 || lane >= LaneCount)
        return;
    // Comes before the check of the samples, so playing an empty sound still silences the lane.
    stop(lane, start);
    if (!samples || samples->size() < 2)
        return;
    const qint64 frames = qint64(samples->size() / 2);
    m_sounds.push_back({lane, start, start + frames, std::move(samples)});
}

void AudioMix::append(int lane, qint64 start, Samples samples)
{
    if (lane < 0 || lane >= LaneCount || !samples || samples->size() < 2)
        return;
    const qint64 frames = qint64(samples->size() / 2);
    m_sounds.push_back({lane, start, start + frames, std::move(samples)});
}

void AudioMix::stop(int lane, qint64 at)
{
    for (Sound &s : m_sounds) {
        // A sound that has not begun by `at` is emptied, not given an end before its start: start
        // 100, end 500, cut at 40 ends at 100.
        if (s.lane == lane && s.end > at)
            s.end = std::max(s.start, at);
    }
}

qint64 AudioMix::endOf(int lane) const
{
    qint64 end = -1;
    for (const Sound &s : m_sounds) {
        if (s.lane == lane && s.end > s.start)
            end = std::max(end, s.end);
    }
    return end;
}

void AudioMix::render(qint64 from, qint64 count, std::vector<qint16> &out) const
{
    out.assign(std::size_t(std::max<qint64>(count, 0)) * 2, 0);
    if (count <= 0)
        return;
    // Summed in 32 bits and limited once at the end: 30000 + 10000 - 15000 gives 25000, though the
    // first two alone exceed 16 bits.
    std::vector<qint32> sum(out.size(), 0);
    const qint64 to = from + count;
    bool any = false;
    for (const Sound &s : m_sounds) {
        const qint64 a = std::max(from, s.start), b = std::min(to, s.end);
        if (a >= b)
            continue;
        any = true;
        const qint16 *src = s.samples->data() + (a - s.start) * 2;
        qint32 *dst = sum.data() + (a - from) * 2;
        for (qint64 i = 0; i < (b - a) * 2; ++i)
            dst[i] += src[i];
    }
    if (!any)
        return;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = qint16(std::clamp<qint32>(sum[i], -32768, 32767));
}

void AudioMix::forget(qint64 before)
{
    std::erase_if(m_sounds, [before](const Sound &s) { return s.end <= before; });
}

std::vector<qint16> AudioMix::fromMono(std::span<const qint16> mono, int rate)
{
    std::vector<qint16> out;
    if (mono.empty() || rate <= 0)
        return out;
    const qint64 frames = qint64(mono.size()) * Rate / rate;
    out.resize(std::size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        // The position in the source, in 1/Rate steps of a source sample.
        const qint64 pos = i * rate;
        const qint64 k = pos / Rate;
        const qint64 frac = pos % Rate;
        const qint32 a = mono[std::size_t(k)];
        // k stays inside the source because of how `frames` was rounded down; its last sample has
        // no successor and is held.
        const qint32 b = std::size_t(k + 1) < mono.size() ? mono[std::size_t(k + 1)] : a;
        const auto v = qint16(a + (b - a) * frac / Rate);
        out[std::size_t(i) * 2] = v;
        out[std::size_t(i) * 2 + 1] = v;
    }
    return out;
}
