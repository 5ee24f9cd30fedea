#include "sound/GstSoundModule.h"

#include "platform/RuntimeLibrary.h"

#include <QByteArray>

#include <mutex>

namespace {

using MakeDevice = SoundDevice *(*)();
using MakeSpeechOutput = SpeechOutput *(*)();

struct Entries
{
    MakeDevice device = nullptr;
    MakeSpeechOutput speech = nullptr;
};

// The module stays loaded for the life of the process: GStreamer keeps
// threads and types of its own that cannot be unloaded.
const Entries &loadModule()
{
    static Entries entries;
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
            if (void *handle = RuntimeLibrary::open(path.constData())) {
                if (RuntimeLibrary::resolve(handle, "kirevo_make_sound_device", entries.device)
                    && RuntimeLibrary::resolve(handle, "kirevo_make_speech_output", entries.speech))
                    return;
                entries = {};
            }
        }
    });
    return entries;
}

} // namespace

const char *GstSoundModule::fileName()
{
    return "libkirevo-sound-gst.so";
}

std::unique_ptr<SoundDevice> GstSoundModule::makeDevice()
{
    const MakeDevice make = loadModule().device;
    return std::unique_ptr<SoundDevice>(make ? make() : nullptr);
}

std::unique_ptr<SpeechOutput> GstSoundModule::makeSpeechOutput()
{
    const MakeSpeechOutput make = loadModule().speech;
    return std::unique_ptr<SpeechOutput>(make ? make() : nullptr);
}
