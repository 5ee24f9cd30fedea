#pragma once

#include "record/SoundDecoder.h"
#include "sound/GstMidiSynthesiser.h"

// Decodes a sound file through GStreamer's decoders as fast as they go; a
// MIDI file is first synthesised into wave audio, as the player does.
class GstSoundDecoder : public SoundDecoder
{
public:
    std::optional<std::vector<qint16>> decode(
        const QString &path, SoundType type, QString *reason) override;

    // The samples of any file GStreamer can decode, whatever it holds.
    static std::optional<std::vector<qint16>> decodeFile(
        const QByteArray &location, QString *reason);

private:
    GstMidiSynthesiser m_synthesiser;
};
