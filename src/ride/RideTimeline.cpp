#include "ride/RideTimeline.h"

void RideTimeline::wait(qint64 ms)
{
    if (ms <= 0 || !m_recording)
        return;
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
}

qint64 RideTimeline::remainingMs(int lane) const
{
    const qint64 end = m_mix.endOf(lane);
    const qint64 now = nowFrame();
    // Rounded up, so that waiting that long leaves the lane silent.
    return end > now ? ((end - now) * 1000 + AudioMix::Rate - 1) / AudioMix::Rate : 0;
}
