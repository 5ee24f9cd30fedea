/*
 * Picks the source of a speech engine: the factory kept in a function-local static when one is
 * set, otherwise EspeakSpeechEngine. Changing the factory affects only later create() calls.
 */
#include "platform/SpeechEngine.h"

#include "platform/EspeakSpeechEngine.h"

namespace {

SpeechEngine::Factory &factoryOverride()
{
    static SpeechEngine::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<SpeechEngine> SpeechEngine::create()
{
    if (const Factory &factory = factoryOverride())
        return factory();
    return EspeakSpeechEngine::create();
}

void SpeechEngine::setFactory(Factory factory)
{
    factoryOverride() = std::move(factory);
}
