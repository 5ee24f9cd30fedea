/*
 * Builds the real engine on a worker thread and stands in for it meanwhile. warmUp starts the
 * thread, which leaves its result in m_made and queues finish to the thread m_context lives on;
 * finish moves the result to m_engine and says the waiting text. From then on speak, stop and
 * status go straight to that engine, or report failure if none was made.
 */
#include "speech/DeferredSpeechEngine.h"

#include <QMetaObject>

DeferredSpeechEngine::DeferredSpeechEngine(Factory make, std::function<void()> failed)
    : m_make(std::move(make))
    , m_failed(std::move(failed))
{ }

DeferredSpeechEngine::~DeferredSpeechEngine()
{
    // The thread only makes the engine; its news, still queued, goes with
    // m_context.
    if (m_thread.joinable())
        m_thread.join();
}

void DeferredSpeechEngine::warmUp()
{
    // The thread stays joinable until finish joins it, and m_finished holds from then on, so the
    // factory runs at most once.
    if (m_thread.joinable() || m_finished)
        return;
    m_thread = std::thread([this] {
        std::unique_ptr<SpeechEngine> made = m_make ? m_make() : nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_made = std::move(made);
        }
        QMetaObject::invokeMethod(
            &m_context, [this] { finish(); }, Qt::QueuedConnection);
    });
}

void DeferredSpeechEngine::finish()
{
    // After adjustableVoice has called this directly, the queued call still arrives and must do
    // nothing.
    if (m_finished)
        return;
    if (m_thread.joinable())
        m_thread.join();
    {
        const std::lock_guard lock(m_mutex);
        m_engine = std::move(m_made);
    }
    m_finished = true;
    if (!m_engine) {
        m_pending.reset();
        if (m_failed)
            m_failed();
        return;
    }
    if (const std::optional<QString> text = std::exchange(m_pending, std::nullopt)) {
        if (m_engine->speak(*text) && m_engine->status() == -1)
            m_engine->stop();
    }
}

bool DeferredSpeechEngine::speak(const QString &text)
{
    if (m_engine)
        return m_engine->speak(text);
    if (m_finished)
        return false;
    // There is one slot: a later text replaces the one still waiting.
    m_pending = text;
    warmUp();
    return true;
}

bool DeferredSpeechEngine::stop()
{
    m_pending.reset();
    if (m_engine)
        return m_engine->stop();
    return !m_finished;
}

qint32 DeferredSpeechEngine::status()
{
    if (m_engine)
        return m_engine->status();
    if (m_finished)
        return -1;
    return m_pending ? 1 : 0;
}

AdjustableVoice *DeferredSpeechEngine::adjustableVoice()
{
    // The dialog needs the voice's own settings: the user who asked for it
    // waits for the start, which needs no device.
    warmUp();
    finish();
    return m_engine ? m_engine->adjustableVoice() : nullptr;
}
