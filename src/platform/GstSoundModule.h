#pragma once

#include <memory>

#include "platform/SoundDevice.h"

// The GStreamer sound device lives in a module of its own, loaded when the
// first sound is asked for, so that starting the program never waits for
// GStreamer's libraries to be loaded.
class GstSoundModule
{
public:
    // The module's file name; it is looked for along the program's run path.
    static const char *fileName();
    // A new device from the module; null when the module cannot be loaded.
    static std::unique_ptr<SoundDevice> makeDevice();
};
