#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a channel's file is to be decoded, chosen by the player from the
// file name before the device ever sees the file.
enum class SoundType { WaveAudio, MpegVideo, Sequencer };

// Named sound channels, each holding at most one open file. The player
// addresses a channel by its alias and asks for one operation at a time,
// so no path or alias can ever be read as a command.
class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    // Closing a channel that is not open is harmless.
    virtual void close(const QString &alias) = 0;
    // Opens the file on the channel. Whatever is asked of the channel next
    // happens only once the open has completed; on failure the channel is
    // left closed. Returns false for a failure known at once; a device that
    // opens on a thread of its own reports a later failure through isOpen.
    virtual bool open(const QString &alias, const QString &path, SoundType type) = 0;
    // Plays the open file from its start; with wait the call returns only
    // when the sound has ended. Does nothing on a closed channel.
    virtual void play(const QString &alias, bool wait) = 0;
    virtual void stop(const QString &alias) = 0;

    virtual bool isOpen(const QString &alias) const = 0;
    virtual bool isPlaying(const QString &alias) = 0;
    // Length of the open file in milliseconds, when the device knows it.
    virtual std::optional<qint64> lengthMs(const QString &alias) = 0;

    // Gets ready for the first sound of these kinds (starts the sound
    // system, loads what every sound of a kind shares), so that the first
    // play finds it done.
    virtual void prepare(const QList<SoundType> &types) { Q_UNUSED(types); }
};
