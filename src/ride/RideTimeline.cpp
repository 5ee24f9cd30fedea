/*
 * Moves a millisecond clock and places sounds on it in sample frames, keeping a list of speech
 * spans beside the mix. Waiting and playing do nothing unless recording is on, while stopping
 * works either way.
 */
#include "ride/RideTimeline.h"

#include <algorithm>

void RideTimeline::wait(qint64 ms)
{
    if (ms <= 0 || !m_recording)
        return;
    // The advancer gets an absolute time and m_now is not touched here, so the clock moves only if
    // the advancer calls setNowMs.
    if (m_advancer)
        m_advancer(m_now + ms);
    else
        m_now += ms;
}

void RideTimeline::play(int lane, AudioMix::Samples samples)
{
    if (m_recording)
        m_mix.play(lane, nowFrame(), std::move(samples));
}

void RideTimeline::stop(int lane)
{
    m_mix.stop(lane, nowFrame());
    if (lane == AudioMix::SpeechLane && !m_speeches.isEmpty())
        m_speeches.last().end = std::min(m_speeches.last().end, nowFrame());
}

void RideTimeline::say(const QString &text, AudioMix::Samples samples)
{
    // Comes first so that the previous span is cut before a new one is appended, and so that null
    // samples still silence the lane.
    stop(AudioMix::SpeechLane);
    if (!m_recording || !samples)
        return;
    const qint64 begin = nowFrame();
    const qint64 length = qint64(samples->size()) / 2;
    m_mix.play(AudioMix::SpeechLane, begin, std::move(samples));
    m_speeches.append({text, begin, begin + length});
}

qint64 RideTimeline::remainingMs(int lane) const
{
    const qint64 end = m_mix.endOf(lane);
    const qint64 now = nowFrame();
    // Rounded up, so that waiting that long leaves the lane silent.
    return end > now ? ((end - now) * 1000 + AudioMix::Rate - 1) / AudioMix::Rate : 0;
}
