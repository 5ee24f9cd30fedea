/*
 * Holds one process-wide listener behind a mutex. listener() returns a shared reference, so a
 * listener replaced during use lives until its last holder drops it.
 */
#include "speech/SpeechTap.h"

#include <mutex>

namespace {

struct Tap
{
    std::mutex mutex;
    std::shared_ptr<const SpeechTap::Listener> listener;
};

Tap &tap()
{
    static Tap t;
    return t;
}

} // namespace

void SpeechTap::setListener(std::shared_ptr<const Listener> listener)
{
    const std::lock_guard lock(tap().mutex);
    tap().listener = std::move(listener);
}

std::shared_ptr<const SpeechTap::Listener> SpeechTap::listener()
{
    const std::lock_guard lock(tap().mutex);
    return tap().listener;
}
