/*
 * Turns calls into jobs in one queue, which a single worker thread empties from the front. post()
 * adds a job and returns, while call() adds one and blocks until it has run. m_mutex guards m_jobs
 * and m_quit; m_device needs no lock because only the worker touches it.
 */
#include "sound/AsyncSoundDevice.h"

#include <future>
#include <utility>

// m_thread is declared last, so the members run() uses exist before it starts.
AsyncSoundDevice::AsyncSoundDevice(Factory factory)
    : m_factory(std::move(factory))
    , m_thread([this] { run(); })
{ }

AsyncSoundDevice::~AsyncSoundDevice()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void AsyncSoundDevice::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Nobody waits for what is still queued at the end: sounds that
            // were about to start would only be cut off at once.
            if (m_quit)
                break;
            // The job is moved out and run unlocked, so callers can queue more during a slow open.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (!m_made) {
            // Set before the factory runs, so a null result is kept and the factory is not asked
            // again.
            m_made = true;
            if (m_factory)
                m_device = m_factory();
        }
        job.work(m_device.get());
    }
    // The device goes on the thread that used it, after its last request.
    m_device.reset();
}

void AsyncSoundDevice::post(const QString &alias, std::function<void(SoundDevice *)> work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job {alias, std::move(work)});
    }
    m_wake.notify_one();
}

template <typename T> T AsyncSoundDevice::call(std::function<T(SoundDevice *)> work) const
{
    std::promise<T> result;
    std::future<T> done = result.get_future();
    {
        const std::lock_guard lock(m_mutex);
        // The references stay valid because get() holds this frame until the job has run. The
        // empty alias keeps close() of a named channel from dropping the job, which would leave
        // the caller waiting. On the worker itself this would wait for ever.
        m_jobs.push_back(
            Job {QString(), [&](SoundDevice *device) { result.set_value(work(device)); }});
    }
    m_wake.notify_one();
    return done.get();
}

void AsyncSoundDevice::close(const QString &alias)
{
    {
        // What is still waiting for this channel would be undone by the
        // close; dropping it keeps quick presses from piling up behind a
        // slow open.
        const std::lock_guard lock(m_mutex);
        // With open A and play A waiting, a new open A leaves close A and open A for that channel.
        // A job the worker has already taken still finishes first.
        std::erase_if(m_jobs, [&](const Job &job) { return job.alias == alias; });
    }
    post(alias, [alias](SoundDevice *device) {
        if (device)
            device->close(alias);
    });
}

bool AsyncSoundDevice::open(const QString &alias, const QString &path, SoundType type)
{
    close(alias);
    post(alias, [alias, path, type](SoundDevice *device) {
        if (device)
            device->open(alias, path, type);
    });
    // Says only that the request was queued; isOpen() tells whether it worked.
    return true;
}

void AsyncSoundDevice::play(const QString &alias, bool wait)
{
    if (!wait) {
        post(alias, [alias](SoundDevice *device) {
            if (device)
                device->play(alias, false);
        });
        return;
    }
    call<bool>([alias](SoundDevice *device) {
        if (device)
            device->play(alias, true);
        // A dummy value, as call() must have one to hand to the promise.
        return true;
    });
}

void AsyncSoundDevice::stop(const QString &alias)
{
    post(alias, [alias](SoundDevice *device) {
        if (device)
            device->stop(alias);
    });
}

bool AsyncSoundDevice::isOpen(const QString &alias) const
{
    return call<bool>([alias](SoundDevice *device) { return device && device->isOpen(alias); });
}

bool AsyncSoundDevice::isPlaying(const QString &alias)
{
    return call<bool>([alias](SoundDevice *device) { return device && device->isPlaying(alias); });
}

std::optional<qint64> AsyncSoundDevice::lengthMs(const QString &alias)
{
    return call<std::optional<qint64>>(
        [alias](SoundDevice *device) { return device ? device->lengthMs(alias) : std::nullopt; });
}

void AsyncSoundDevice::prepare(const QList<SoundType> &types)
{
    post(QString(), [types](SoundDevice *device) {
        if (device)
            device->prepare(types);
    });
}
