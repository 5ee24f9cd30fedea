#include "platform/GstSoundModule.h"

#include <dlfcn.h>

#include <mutex>

namespace {

using MakeDevice = SoundDevice *(*)();

// The module stays loaded for the life of the process: GStreamer keeps
// threads and types of its own that cannot be unloaded.
MakeDevice loadModule()
{
    static MakeDevice make = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Called from our own code, so the program's run path finds it.
        void *handle = dlopen(GstSoundModule::fileName(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            make = reinterpret_cast<MakeDevice>(dlsym(handle, "kirevo_make_sound_device"));
    });
    return make;
}

} // namespace

const char *GstSoundModule::fileName()
{
    return "libkirevo-sound-gst.so";
}

std::unique_ptr<SoundDevice> GstSoundModule::makeDevice()
{
    const MakeDevice make = loadModule();
    return std::unique_ptr<SoundDevice>(make ? make() : nullptr);
}
