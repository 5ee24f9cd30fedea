#pragma once

#include "sound/SoundDevice.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// Turns a sound file of the settings (WAV, MP3, MIDI) into the samples a
// recording mixes: interleaved 16-bit stereo at 48 kHz.
class SoundDecoder
{
public:
    virtual ~SoundDecoder() = default;
    // Empty with the reason when the file cannot be decoded.
    virtual std::optional<std::vector<qint16>> decode(
        const QString &path, SoundType type, QString *reason)
        = 0;
};
