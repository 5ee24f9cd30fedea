#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that runs the jobs given to it one after the other, so that
// reading files never holds the GUI thread. A job reports back by posting
// to an object of the GUI thread; that object must outlive the queue,
// whose destructor waits for the job that runs and drops those waiting.
class BackgroundQueue
{
public:
    BackgroundQueue() = default;
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue &) = delete;
    BackgroundQueue &operator=(const BackgroundQueue &) = delete;

    // Runs `job` after the jobs already given; the thread starts on the first.
    void post(std::function<void()> job);
    // Drops the jobs that have not started.
    void clear();
    // Drops the waiting jobs and waits for the running one; the queue takes
    // jobs again afterwards.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
