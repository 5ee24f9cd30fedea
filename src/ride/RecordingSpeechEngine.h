#pragma once

#include "speech/SpeechEngine.h"
#include "speech/SpeechVoice.h"

#include <memory>

class EspeakVoice;
class MecabTagger;
class RideTimeline;

// The announcements of a rendered ride: the same analyser and voice as the
// program's, said into the video's sound at the video's time. Speaking is
// done at once (faster than real time); the speech then lasts its length
// on the video's clock. It has no voice to adjust: the voice is the one
// saved with the program's own dialog.
class RecordingSpeechEngine : public SpeechEngine
{
public:
    // Null when the voice or the analyser is missing.
    static std::unique_ptr<RecordingSpeechEngine> create(RideTimeline &timeline);
    ~RecordingSpeechEngine() override;

    bool speak(const QString &text) override;
    bool stop() override;
    qint32 status() override;

private:
    RecordingSpeechEngine(
        RideTimeline &timeline, EspeakVoice &voice, std::unique_ptr<MecabTagger> tagger);

    RideTimeline &m_timeline;
    EspeakVoice &m_voice;
    std::unique_ptr<MecabTagger> m_tagger;
    SpeechVoice m_settings;
};
