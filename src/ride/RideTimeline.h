#pragma once

#include "record/AudioMix.h"

#include <QList>
#include <QString>

#include <functional>

// The video's own clock and the sound mixed on it. Nothing here waits in
// real time: a wait lets the clock run on, and whoever renders the video
// draws the frames that fall in it.
class RideTimeline
{
public:
    qint64 nowMs() const { return m_now; }
    qint64 nowFrame() const { return AudioMix::frameAt(m_now); }
    void setNowMs(qint64 ms) { m_now = ms; }

    // Sounds before the recording begins (the route keys) are not heard.
    bool isRecording() const { return m_recording; }
    void setRecording(bool on) { m_recording = on; }

    // Runs the clock on by ms, through the renderer when there is one.
    void wait(qint64 ms);
    void setAdvancer(std::function<void(qint64 targetMs)> advancer)
    {
        m_advancer = std::move(advancer);
    }

    // A sound on a lane from now.
    void play(int lane, AudioMix::Samples samples);
    void stop(int lane);
    // An announcement said from now on the speech lane, noted with its text
    // for the ride's subtitles.
    void say(const QString &text, AudioMix::Samples samples);

    // The announcements heard, in sample frames (end exclusive, earlier
    // than the speech's own end when it was cut short).
    struct Speech
    {
        QString text;
        qint64 begin = 0;
        qint64 end = 0;
    };
    const QList<Speech> &speeches() const { return m_speeches; }
    // Whether the lane still sounds now.
    bool sounding(int lane) const { return m_mix.endOf(lane) > nowFrame(); }
    // Milliseconds until the lane falls silent, 0 when it is.
    qint64 remainingMs(int lane) const;

    AudioMix &mix() { return m_mix; }
    const AudioMix &mix() const { return m_mix; }

private:
    qint64 m_now = 0;
    bool m_recording = false;
    std::function<void(qint64)> m_advancer;
    AudioMix m_mix;
    QList<Speech> m_speeches;
};
