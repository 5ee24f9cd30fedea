#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "sound/SoundDevice.h"

// Runs another sound device on a thread of its own, so that opening a file,
// which reads and decodes its start, never holds the caller. Every request
// goes to that thread in the order it was made: a play that follows an open
// at once plays the file once it is open, and a failed open leaves the
// channel closed for what follows. A play that waits, and every question
// about a channel, wait for the thread to have done all that came before.
//
// The device itself is made on the thread by the given factory, at the
// first request, so that even loading its libraries costs the caller
// nothing; without a device every open fails.
class AsyncSoundDevice : public SoundDevice
{
public:
    using Factory = std::function<std::unique_ptr<SoundDevice>()>;

    explicit AsyncSoundDevice(Factory factory);
    ~AsyncSoundDevice() override;
    AsyncSoundDevice(const AsyncSoundDevice &) = delete;
    AsyncSoundDevice &operator=(const AsyncSoundDevice &) = delete;

    void close(const QString &alias) override;
    bool open(const QString &alias, const QString &path, SoundType type) override;
    void play(const QString &alias, bool wait) override;
    void stop(const QString &alias) override;
    bool isOpen(const QString &alias) const override;
    bool isPlaying(const QString &alias) override;
    std::optional<qint64> lengthMs(const QString &alias) override;
    void prepare(const QList<SoundType> &types) override;

private:
    struct Job
    {
        QString alias; // empty for a job of no one channel
        std::function<void(SoundDevice *)> work;
    };

    void post(const QString &alias, std::function<void(SoundDevice *)> work);
    // Runs work on the device's thread after everything before it and
    // returns its result.
    template <typename T> T call(std::function<T(SoundDevice *)> work) const;
    void run();

    Factory m_factory;
    std::unique_ptr<SoundDevice> m_device; // made, used and destroyed on m_thread only
    bool m_made = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable std::deque<Job> m_jobs;
    bool m_quit = false;
    std::thread m_thread;
};
