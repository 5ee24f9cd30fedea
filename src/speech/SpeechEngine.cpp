/*
 * Chooses the engine the program gets: the factory held in one process-wide override when set,
 * otherwise the eSpeak engine. create() builds it directly, while prepare() normally checks only
 * that it is installed and leaves the building to a deferred engine.
 */
#include "speech/SpeechEngine.h"

#include "speech/DeferredSpeechEngine.h"
#include "speech/EspeakSpeechEngine.h"

namespace {

struct Override
{
    SpeechEngine::Factory factory;
    SpeechEngine::Check installed;
};

Override &seam()
{
    static Override override;
    return override;
}

} // namespace

std::unique_ptr<SpeechEngine> SpeechEngine::create()
{
    if (const Factory &factory = seam().factory)
        return factory();
    return EspeakSpeechEngine::create();
}

std::unique_ptr<SpeechEngine> SpeechEngine::prepare(std::function<void()> failed)
{
    const Override &override = seam();
    if (override.factory && !override.installed)
        return override.factory();
    const bool installed
        = override.installed ? override.installed() : EspeakSpeechEngine::installed();
    if (!installed)
        return nullptr;
    // The lambda looks the factory up again when it runs, so a factory changed in between takes
    // effect.
    return std::make_unique<DeferredSpeechEngine>([] { return create(); }, std::move(failed));
}

void SpeechEngine::setFactory(Factory factory, Check installed)
{
    seam() = {std::move(factory), std::move(installed)};
}
