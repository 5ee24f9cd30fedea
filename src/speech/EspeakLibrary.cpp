/*
 * Loads the speech library at run time and fills a table of function pointers, which get() hands
 * out only when every lookup has succeeded.
 */
#include "speech/EspeakLibrary.h"

#include "platform/RuntimeLibrary.h"

namespace {

// The library's name with the version of its interface the headers give.
constexpr const char *kLibrary = "libespeak-ng.so.1";

} // namespace

const EspeakLibrary *EspeakLibrary::get()
{
    static EspeakLibrary library;
    // Initialised once even if several threads arrive together. A failed load is remembered as
    // well, so later calls return null without another try.
    static const bool ok = library.load();
    return ok ? &library : nullptr;
}

bool EspeakLibrary::load()
{
    using RuntimeLibrary::resolve;
    void *handle = RuntimeLibrary::open(kLibrary);
    if (!handle)
        return false;
    // The chain stops at the first name not found and leaves the pointers after it null.
    return resolve(handle, "espeak_ng_InitializePath", InitializePath)
        && resolve(handle, "espeak_ng_Initialize", Initialize)
        && resolve(handle, "espeak_ng_ClearErrorContext", ClearErrorContext)
        && resolve(handle, "espeak_ng_InitializeOutput", InitializeOutput)
        && resolve(handle, "espeak_ng_SetVoiceByName", SetVoiceByName)
        && resolve(handle, "espeak_SetSynthCallback", SetSynthCallback)
        && resolve(handle, "espeak_ng_GetSampleRate", GetSampleRate)
        && resolve(handle, "espeak_ng_Terminate", Terminate)
        && resolve(handle, "espeak_ListVoices", ListVoices)
        && resolve(handle, "espeak_ng_SetParameter", SetParameter)
        && resolve(handle, "espeak_ng_Synthesize", Synthesize);
}
