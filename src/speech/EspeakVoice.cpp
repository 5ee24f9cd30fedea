/*
 * Turns katakana into 16-bit samples with the eSpeak NG library, whose state is shared by the
 * whole process. The first request for the instance sets the library up and fixes the sample rate.
 * After that each synthesis chooses its voice and settings anew and hands the samples to the
 * caller's sink before it returns.
 */
#include "speech/EspeakVoice.h"

#include "speech/EspeakLibrary.h"

#include <mutex>

namespace {

// Every call into the synthesiser holds this: its state is global.
std::mutex &synthMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Audio is handed over in pieces of about this length, so that the first
// piece is heard quickly and a stop is noticed between pieces.
constexpr int kBufferMs = 40;

struct SynthContext
{
    const EspeakVoice::Sink *sink;
    bool stopped = false;
};

// Returning 0 lets the synthesis go on and 1 ends it. Once the sink has refused a piece it is not
// asked again.
int onSamples(short *samples, int count, espeak_EVENT *events)
{
    auto *context = events ? static_cast<SynthContext *>(events->user_data) : nullptr;
    if (!context)
        return 0;
    if (context->stopped)
        return 1;
    if (samples && count > 0
        && !(*context->sink)(std::span<const qint16>(samples, std::size_t(count)))) {
        context->stopped = true;
        return 1;
    }
    return 0;
}

} // namespace

EspeakVoice *EspeakVoice::instance()
{
    static EspeakVoice voice;
    // Tried once per process: a failed start is remembered, and later calls give null without
    // another try.
    static const bool ok = voice.start();
    return ok ? &voice : nullptr;
}

EspeakVoice::~EspeakVoice()
{
    if (m_started)
        EspeakLibrary::get()->Terminate();
}

bool EspeakVoice::start()
{
    const EspeakLibrary *lib = EspeakLibrary::get();
    if (!lib)
        return false;
    const std::lock_guard lock(synthMutex());
    // The data path and every error go through values: the library never
    // ends the process and never reads a command line.
    lib->InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (lib->Initialize(&context) != ENS_OK) {
        lib->ClearErrorContext(&context);
        return false;
    }
    // Set before the remaining steps, so that the destructor terminates the library even when one
    // of them fails.
    m_started = true;
    if (lib->InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr) != ENS_OK)
        return false;
    if (lib->SetVoiceByName("ja") != ENS_OK)
        return false;
    lib->SetSynthCallback(onSamples);
    m_sampleRate = lib->GetSampleRate();
    return m_sampleRate > 0;
}

QStringList EspeakVoice::variants() const
{
    const EspeakLibrary *lib = EspeakLibrary::get();
    const std::lock_guard lock(synthMutex());
    espeak_VOICE wanted {};
    wanted.languages = "variant";
    QStringList names;
    const espeak_VOICE **list = lib->ListVoices(&wanted);
    for (int i = 0; list && list[i]; ++i) {
        const QString id = QString::fromUtf8(list[i]->identifier);
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        names.append(id.mid(slash + 1));
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool EspeakVoice::synthesize(const QString &katakana, const SpeechVoice &voice, const Sink &sink)
{
    const EspeakLibrary *lib = EspeakLibrary::get();
    // Held until the last sample is handed over, so the sink must not call synthesize or variants:
    // the mutex is not recursive.
    const std::lock_guard lock(synthMutex());
    const SpeechVoice v = voice.clamped();
    const QByteArray name
        = v.variant.isEmpty() ? QByteArray("ja") : QByteArray("ja+") + v.variant.toUtf8();
    // A variant f2 asks for ja+f2; if that is refused, the plain voice speaks instead.
    if (lib->SetVoiceByName(name.constData()) != ENS_OK && lib->SetVoiceByName("ja") != ENS_OK)
        return false;
    lib->SetParameter(espeakRATE, v.rate, 0);
    lib->SetParameter(espeakPITCH, v.pitch, 0);
    lib->SetParameter(espeakVOLUME, v.volume, 0);

    const QByteArray text = katakana.toUtf8();
    SynthContext context {&sink};
    // The size counts the closing zero byte. Output is synchronous, so the context on this stack
    // outlives the callbacks that use it.
    const espeak_ng_STATUS status = lib->Synthesize(text.constData(), std::size_t(text.size()) + 1,
        0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &context);
    return status == ENS_OK && !context.stopped;
}
