#pragma once

#include "record/AudioMix.h"
#include "sound/SoundDevice.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

class RideTimeline;
class SoundDecoder;

// The sound channels of a rendered ride: what the player asks a channel to
// play goes into the video's sound at the video's time, and a sound played
// to its end holds the ride for its length on the video's clock.
class RecordingSoundDevice : public SoundDevice
{
public:
    RecordingSoundDevice(RideTimeline &timeline, SoundDecoder &decoder);

    void close(const QString &alias) override;
    bool open(const QString &alias, const QString &path, SoundType type) override;
    void play(const QString &alias, bool wait) override;
    void stop(const QString &alias) override;
    bool isOpen(const QString &alias) const override;
    bool isPlaying(const QString &alias) override;
    std::optional<qint64> lengthMs(const QString &alias) override;

    // The files that could not be decoded, each with the decoder's reason.
    const QStringList &problems() const { return m_problems; }

private:
    struct Decoded
    {
        qint64 size = 0;
        QDateTime modified;
        AudioMix::Samples samples;
    };
    static int laneOf(const QString &alias);

    RideTimeline &m_timeline;
    SoundDecoder &m_decoder;
    QHash<QString, AudioMix::Samples> m_open; // by alias
    QHash<QString, Decoded> m_decoded; // by path
    QStringList m_problems;
};
