/*
 * Hands jobs to one worker thread through a deque under m_mutex, with m_wake signalling new work
 * or a stop.
 */
#include "platform/BackgroundQueue.h"

BackgroundQueue::~BackgroundQueue()
{
    stop();
}

void BackgroundQueue::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // The mutex does not cover m_thread, so post() and stop() belong on one thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
}

void BackgroundQueue::clear()
{
    const std::lock_guard lock(m_mutex);
    m_jobs.clear();
}

void BackgroundQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.clear();
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard lock(m_mutex);
    // Cleared only after the join; any earlier, the worker could miss the stop and wait forever.
    m_stopping = false;
}

void BackgroundQueue::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so post() and clear() need not wait for a long job.
        job();
    }
}
