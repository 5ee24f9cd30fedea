#include "platform/GstSoundModule.h"

#include <QByteArray>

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
        // Along the program's run path first, which knows whether this is
        // the build tree or an installed program. A tool that wraps dlopen
        // (a memory profiler) looks along its own run path instead, so the
        // two places the build knows come next.
        const QByteArray name = GstSoundModule::fileName();
        const QByteArray candidates[]
            = {name, QByteArrayLiteral(KIREVO_SOUND_MODULE_BUILD_DIR "/") + name,
                QByteArrayLiteral(KIREVO_SOUND_MODULE_INSTALL_DIR "/") + name};
        for (const QByteArray &path : candidates) {
            if (void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {
                make = reinterpret_cast<MakeDevice>(dlsym(handle, "kirevo_make_sound_device"));
                if (make)
                    return;
            }
        }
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
