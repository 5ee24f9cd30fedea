/*
 * Plays the ride's sounds into a RideTimeline instead of a real device. open decodes a file and
 * ties its samples to an alias, play puts them on the alias's lane, and close or stop silences
 * that lane. Decoded files stay in a cache that outlasts close, so a sound used at many stops is
 * decoded once. Times are the timeline's, not the wall clock's.
 */
#include "ride/RecordingSoundDevice.h"

#include "record/SoundDecoder.h"
#include "ride/RideTimeline.h"

#include <QFileInfo>

RecordingSoundDevice::RecordingSoundDevice(RideTimeline &timeline, SoundDecoder &decoder)
    : m_timeline(timeline)
    , m_decoder(decoder)
{ }

int RecordingSoundDevice::laneOf(const QString &alias)
{
    // The player's aliases end in the channel's name.
    return AudioMix::laneOf(alias.right(2));
}

void RecordingSoundDevice::close(const QString &alias)
{
    // An alias that is not open leaves the lane alone, as another alias with the same ending may
    // be sounding there.
    if (m_open.remove(alias) > 0)
        m_timeline.stop(laneOf(alias));
}

bool RecordingSoundDevice::open(const QString &alias, const QString &path, SoundType type)
{
    // Closing comes first, so a failed open leaves the alias closed and not still holding its
    // former sound.
    close(alias);
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    auto it = m_decoded.find(key);
    // A file whose size or modification time has changed since it was decoded is decoded again,
    // and the new entry replaces the old.
    if (it == m_decoded.end() || it->size != info.size() || it->modified != info.lastModified()) {
        QString reason;
        std::optional<std::vector<qint16>> samples = m_decoder.decode(path, type, &reason);
        if (!samples) {
            const QString problem = QStringLiteral("%1: %2").arg(path, reason);
            // The same failure is listed once, however often the player tries the file.
            if (!m_problems.contains(problem))
                m_problems.append(problem);
            return false;
        }
        it = m_decoded.insert(key,
            {info.size(), info.lastModified(),
                std::make_shared<const std::vector<qint16>>(std::move(*samples))});
    }
    // The alias shares the samples with the cache; replacing the cache entry later does not
    // disturb an alias that is already open.
    m_open.insert(alias, it->samples);
    return true;
}

void RecordingSoundDevice::play(const QString &alias, bool wait)
{
    const auto it = m_open.constFind(alias);
    if (it == m_open.constEnd())
        return;
    const int lane = laneOf(alias);
    m_timeline.play(lane, *it);
    // Waiting moves the ride's clock on by what is left of the sound; no real time is slept away.
    if (wait)
        m_timeline.wait(m_timeline.remainingMs(lane));
}

void RecordingSoundDevice::stop(const QString &alias)
{
    // Unlike close, this keeps the alias open, so it can be played again.
    if (m_open.contains(alias))
        m_timeline.stop(laneOf(alias));
}

bool RecordingSoundDevice::isOpen(const QString &alias) const
{
    return m_open.contains(alias);
}

bool RecordingSoundDevice::isPlaying(const QString &alias)
{
    return m_open.contains(alias) && m_timeline.sounding(laneOf(alias));
}

std::optional<qint64> RecordingSoundDevice::lengthMs(const QString &alias)
{
    const auto it = m_open.constFind(alias);
    if (it == m_open.constEnd())
        return std::nullopt;
    // The samples are interleaved stereo, so two values make one moment: 96000 values are 48000
    // pairs, which at 48000 a second last 1000 ms.
    return qint64((*it)->size() / 2) * 1000 / AudioMix::Rate;
}
