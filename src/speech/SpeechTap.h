#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <span>

// Lets a live recording hear the speech as it is said: the speaking thread
// hands the listener each utterance's samples as it hands them to the
// output. Calls come from the speaking thread.
class SpeechTap
{
public:
    struct Listener
    {
        std::function<void(int sampleRate)> begin;
        std::function<void(std::span<const qint16> samples)> write;
        // The utterance was cut off before its end.
        std::function<void()> abort;
    };

    // None stops the listening.
    static void setListener(std::shared_ptr<const Listener> listener);
    static std::shared_ptr<const Listener> listener();
};
