#pragma once

#include "speech/SpeechEngine.h"
#include "speech/SpeechOutput.h"
#include "speech/SpeechVoice.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class EspeakVoice;
class MecabTagger;

// The speech engine of this system: the analyser turns the text into its
// pronunciation, the Japanese voice says it, and the output plays it, all
// on a thread of the engine's own, so that the caller never waits. A new
// speak or a stop cuts off what is being said at once.
class EspeakSpeechEngine : public SpeechEngine, public AdjustableVoice
{
public:
    // Empty when the voice or the analyser is missing. The output and the
    // settings file may be given, so that a test can listen.
    static std::unique_ptr<EspeakSpeechEngine> create(std::unique_ptr<SpeechOutput> output = {},
        const QString &settingsPath = SpeechVoice::defaultPath());
    // Whether the Japanese voice's data and the analyser's dictionary are
    // installed, from their files alone, without starting either.
    static bool installed();
    ~EspeakSpeechEngine() override;
    EspeakSpeechEngine(const EspeakSpeechEngine &) = delete;
    EspeakSpeechEngine &operator=(const EspeakSpeechEngine &) = delete;

    bool speak(const QString &text) override;
    bool stop() override;
    qint32 status() override;
    AdjustableVoice *adjustableVoice() override { return this; }

    // Speaks with settings other than the saved ones (the dialog's sample).
    bool speakWith(const QString &text, const SpeechVoice &voice) override;

    SpeechVoice voice() const override;
    QStringList voiceVariants() const override;
    // Takes new settings and saves them; false when they could not be saved.
    bool setVoice(const SpeechVoice &voice) override;

    // Waits until nothing is being said, at most timeoutMs; true when idle.
    bool waitIdle(int timeoutMs);

    MecabTagger &tagger() { return *m_tagger; }
    EspeakVoice &espeakVoice() { return *m_voice; }

private:
    struct Job
    {
        QString text;
        SpeechVoice voice;
        quint64 generation = 0;
    };

    EspeakSpeechEngine(EspeakVoice *voice, std::unique_ptr<MecabTagger> tagger,
        std::unique_ptr<SpeechOutput> output, QString settingsPath);
    bool speakLocked(const QString &text, const SpeechVoice &voice);
    void run();
    void say(const Job &job);
    bool current(quint64 generation) const;

    EspeakVoice *m_voice;
    std::unique_ptr<MecabTagger> m_tagger;
    std::unique_ptr<SpeechOutput> m_output;
    QString m_settingsPath;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    SpeechVoice m_settings;
    std::optional<Job> m_pending;
    quint64 m_generation = 0;
    quint64 m_speaking = 0; // generation being said; 0 when none
    bool m_failed = false;
    bool m_quit = false;
    std::thread m_thread;
};
