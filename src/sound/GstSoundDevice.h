#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>

#include "sound/SoundDevice.h"

class GstMidiSynthesiser;

// Sound channels on GStreamer: one playbin per open channel. GStreamer is
// started on the first open or by prepare, so a program that plays nothing
// never pays for it. With no usable audio output the channels play into a
// sink that keeps real time, so a sound lasts as long as it would with
// speakers.
//
// MIDI files are played through one synthesiser for the whole run: loading
// its sound font takes far longer than a short sound lasts. Each file is
// synthesised once into wave audio held in memory, which its channel then
// plays as it would a wave file.
class GstSoundDevice : public SoundDevice
{
public:
    GstSoundDevice();
    ~GstSoundDevice() override;
    GstSoundDevice(const GstSoundDevice &) = delete;
    GstSoundDevice &operator=(const GstSoundDevice &) = delete;

    void close(const QString &alias) override;
    bool open(const QString &alias, const QString &path, SoundType type) override;
    void play(const QString &alias, bool wait) override;
    void stop(const QString &alias) override;
    bool isOpen(const QString &alias) const override;
    bool isPlaying(const QString &alias) override;
    std::optional<qint64> lengthMs(const QString &alias) override;
    // Starts GStreamer and finds the output; for MIDI also loads the
    // synthesiser's font.
    void prepare(const QList<SoundType> &types) override;

    // The audio sink the channels use: a real output's element name, or
    // "fakesink" when there is none. Empty when GStreamer cannot start.
    QString audioSinkName();

private:
    struct Channel;

    static bool ensureStarted();
    Channel *find(const QString &alias) const;
    bool openUri(const QString &alias, const QString &path, SoundType type,
        std::shared_ptr<const void> keepAlive);

    std::map<QString, std::unique_ptr<Channel>> m_channels;
    std::unique_ptr<GstMidiSynthesiser> m_synthesiser;
};
