#pragma once

#include "record/MediaEncoder.h"
#include "record/SoundDecoder.h"

#include <memory>

// The encoder and the decoder use GStreamer, so they live in a module of
// their own that is loaded only when something is first recorded.
class RecordModule
{
public:
    static const char *fileName();
    // Null when the module cannot be loaded.
    static std::unique_ptr<MediaEncoder> makeEncoder();
    static std::unique_ptr<SoundDecoder> makeDecoder();
    // Whether the encoders for the container are installed.
    static bool canEncode(MediaEncoder::Container container);
};
