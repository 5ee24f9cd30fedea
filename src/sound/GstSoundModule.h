#pragma once

#include <memory>

#include "sound/SoundDevice.h"
#include "speech/SpeechOutput.h"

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
    // A new speech output from the module; null when the module cannot be
    // loaded. The speech engine makes it off the GUI thread, when speech is
    // first needed.
    static std::unique_ptr<SpeechOutput> makeSpeechOutput();
};
