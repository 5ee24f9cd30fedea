#pragma once

#include "speech/SpeechEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A speech engine whose slow start (the voice and the analyser) is left
// until it is first needed and then done on a thread of its own, so that
// neither the start-up nor the GUI thread pays for it. What is said before
// the engine is ready is said as soon as it is.
class DeferredSpeechEngine : public SpeechEngine
{
public:
    // make runs once, off the GUI thread; failed is called on the GUI
    // thread when it made nothing.
    DeferredSpeechEngine(Factory make, std::function<void()> failed);
    ~DeferredSpeechEngine() override;
    DeferredSpeechEngine(const DeferredSpeechEngine &) = delete;
    DeferredSpeechEngine &operator=(const DeferredSpeechEngine &) = delete;

    void warmUp() override;
    bool speak(const QString &text) override;
    bool stop() override;
    qint32 status() override;
    AdjustableVoice *adjustableVoice() override;

private:
    // Takes over what the thread made; on the GUI thread, once.
    void finish();

    Factory m_make;
    std::function<void()> m_failed;
    std::thread m_thread;
    std::mutex m_mutex;
    std::unique_ptr<SpeechEngine> m_made; // handed over under m_mutex
    std::unique_ptr<SpeechEngine> m_engine; // GUI thread only
    std::optional<QString> m_pending;
    bool m_finished = false;
    // Receives the thread's news on the GUI thread; gone with the engine.
    QObject m_context;
};
