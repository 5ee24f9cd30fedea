/*
 * Loads the recording library at run time and wraps its three exported functions as encoder,
 * decoder and capability check. Each public call goes through loadModule(), which searches for the
 * library on first use and keeps the result, a failure included.
 */
#include "record/RecordModule.h"

#include "platform/RuntimeLibrary.h"

#include <QByteArray>

#include <mutex>

namespace {

using MakeEncoder = MediaEncoder *(*)();
using MakeDecoder = SoundDecoder *(*)();
using CanEncode = int (*)(int);

struct Entries
{
    MakeEncoder encoder = nullptr;
    MakeDecoder decoder = nullptr;
    CanEncode canEncode = nullptr;
};

// Loaded for the life of the process, as GStreamer cannot be unloaded.
const Entries &loadModule()
{
    static Entries entries;
    static std::once_flag once;
    // Callers on several threads wait for one search. It is not repeated after failing, so a
    // library installed later is found only by a new process.
    std::call_once(once, [] {
        const QByteArray name = RecordModule::fileName();
        const QByteArray candidates[]
            = {name, QByteArrayLiteral(KIREVO_SOUND_MODULE_BUILD_DIR "/") + name,
                QByteArrayLiteral(KIREVO_SOUND_MODULE_INSTALL_DIR "/") + name};
        for (const QByteArray &path : candidates) {
            if (void *handle = RuntimeLibrary::open(path.constData())) {
                if (RuntimeLibrary::resolve(handle, "kirevo_make_media_encoder", entries.encoder)
                    && RuntimeLibrary::resolve(handle, "kirevo_make_sound_decoder", entries.decoder)
                    && RuntimeLibrary::resolve(handle, "kirevo_can_encode", entries.canEncode))
                    return;
                // A library lacking one of the functions is passed over, and what it did provide
                // is cleared, so the entries come from one library or are all null.
                entries = {};
            }
        }
    });
    return entries;
}

} // namespace

const char *RecordModule::fileName()
{
    return "libkirevo-record-gst.so";
}

std::unique_ptr<MediaEncoder> RecordModule::makeEncoder()
{
    const MakeEncoder make = loadModule().encoder;
    // The module hands over a raw pointer, which the caller then owns.
    return std::unique_ptr<MediaEncoder>(make ? make() : nullptr);
}

std::unique_ptr<SoundDecoder> RecordModule::makeDecoder()
{
    const MakeDecoder make = loadModule().decoder;
    return std::unique_ptr<SoundDecoder>(make ? make() : nullptr);
}

bool RecordModule::canEncode(MediaEncoder::Container container)
{
    const CanEncode can = loadModule().canEncode;
    // The container crosses as its number, WebM as 0 and Mp4 as 1, so the enum's order is part of
    // the agreement with the module.
    return can && can(int(container)) != 0;
}
