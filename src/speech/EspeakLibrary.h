#pragma once

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

// The speech synthesiser's library, loaded when the voice first starts
// rather than at exec, so that starting the program loads neither it nor
// the audio libraries it brings along.
class EspeakLibrary
{
public:
    // Null when the library or one of the functions the voice uses is
    // missing. The library stays loaded for the life of the process: the
    // voice's state lives in it until exit.
    static const EspeakLibrary *get();

    decltype(&espeak_ng_InitializePath) InitializePath = nullptr;
    decltype(&espeak_ng_Initialize) Initialize = nullptr;
    decltype(&espeak_ng_ClearErrorContext) ClearErrorContext = nullptr;
    decltype(&espeak_ng_InitializeOutput) InitializeOutput = nullptr;
    decltype(&espeak_ng_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&espeak_ng_GetSampleRate) GetSampleRate = nullptr;
    decltype(&espeak_ng_Terminate) Terminate = nullptr;
    decltype(&espeak_ListVoices) ListVoices = nullptr;
    decltype(&espeak_ng_SetParameter) SetParameter = nullptr;
    decltype(&espeak_ng_Synthesize) Synthesize = nullptr;

private:
    EspeakLibrary() = default;
    bool load();
};
