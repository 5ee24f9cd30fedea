/*
 * Binds the speech library at run time: the first get() opens it and looks up its functions by
 * name, and a failure at either step makes get() return null.
 */
#include "platform/EspeakLibrary.h"

#include <dlfcn.h>

namespace {

// The library's name with the version of its interface the headers give.
constexpr const char *kLibrary = "libespeak-ng.so.1";

template <typename Function> bool resolve(void *handle, const char *name, Function &function)
{
    // dlsym matches the name alone, so the pointer's declared type must fit the library's real
    // signature.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

const EspeakLibrary *EspeakLibrary::get()
{
    static EspeakLibrary library;
    // Runs load() once even when threads race here; a failure is kept too, until the program
    // restarts.
    static const bool ok = library.load();
    return ok ? &library : nullptr;
}

bool EspeakLibrary::load()
{
    void *handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // Stops at the first missing name, leaving the later pointers unresolved.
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
