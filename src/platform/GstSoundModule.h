#pragma once

#include <memory>

#include "platform/SoundDevice.h"
#include "platform/SpeechOutput.h"

// The GStreamer sound device and speech output live in a module of its own, loaded when the
// first sound is asked for, so that starting the program never waits for
// GStreamer's libraries to be loaded.
class GstSoundModule
{
public:
    // The module's file name; it is looked for along the program's run path.
    static const char *fileName();
    // A new device from the module; null when the module cannot be loaded.
    static std::unique_ptr<SoundDevice> makeDevice();
    // The speech output of the module. The module is loaded at the first
    // utterance, on the speaking thread, so that making the speech engine at
    // start-up loads nothing; without the module no utterance can begin.
    static std::unique_ptr<SpeechOutput> makeSpeechOutput();
};
