/*
 * Speaks announcements into a ride's timeline. The tagger turns the text into its reading, the
 * voice synthesizes that into mono samples, and these are converted for the mix and placed on the
 * speech lane. The whole synthesis is finished before speak returns, while status follows the
 * timeline's clock.
 */
#include "ride/RecordingSpeechEngine.h"

#include "ride/RideTimeline.h"
#include "speech/EspeakVoice.h"
#include "speech/MecabTagger.h"

std::unique_ptr<RecordingSpeechEngine> RecordingSpeechEngine::create(RideTimeline &timeline)
{
    // The voice is a shared instance that this engine only refers to, while the tagger is its own.
    EspeakVoice *voice = EspeakVoice::instance();
    if (!voice)
        return nullptr;
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<RecordingSpeechEngine>(
        new RecordingSpeechEngine(timeline, *voice, std::move(tagger)));
}

RecordingSpeechEngine::RecordingSpeechEngine(
    RideTimeline &timeline, EspeakVoice &voice, std::unique_ptr<MecabTagger> tagger)
    : m_timeline(timeline)
    , m_voice(voice)
    , m_tagger(std::move(tagger))
    , m_settings(SpeechVoice::load(SpeechVoice::defaultPath()))
{ }

RecordingSpeechEngine::~RecordingSpeechEngine() = default;

bool RecordingSpeechEngine::speak(const QString &text)
{
    // A new announcement cuts off the one before it, even if the new text turns out to have no
    // reading or its synthesis fails.
    m_timeline.stop(AudioMix::SpeechLane);
    const QString reading = m_tagger->reading(text);
    // Nothing to pronounce counts as success, and the timeline hears of no speech, so no caption
    // comes of it.
    if (reading.isEmpty())
        return true;
    std::vector<qint16> mono;
    if (!m_voice.synthesize(reading, m_settings, [&mono](std::span<const qint16> piece) {
            mono.insert(mono.end(), piece.begin(), piece.end());
            return true;
        }))
        return false;
    // The timeline gets the original text, not the reading, because the captions are made from it.
    m_timeline.say(text,
        std::make_shared<const std::vector<qint16>>(
            AudioMix::fromMono(mono, m_voice.sampleRate())));
    return true;
}

bool RecordingSpeechEngine::stop()
{
    m_timeline.stop(AudioMix::SpeechLane);
    return true;
}

qint32 RecordingSpeechEngine::status()
{
    return m_timeline.sounding(AudioMix::SpeechLane) ? 1 : 0;
}
