#pragma once

#include <QtGlobal>

#include <functional>
#include <span>

// Where the speech engine's samples go, one utterance at a time: 16-bit
// mono samples at the voice's rate. All calls of one utterance come from
// the engine's speaking thread.
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;

    // Makes ready for an utterance; false when no sound can be made.
    virtual bool begin(int sampleRate) = 0;
    virtual bool write(std::span<const qint16> samples) = 0;
    // No more samples come: returns when what was written has been heard,
    // or soon after cancelled() turns true.
    virtual void finish(const std::function<bool()> &cancelled) = 0;
    // Silences the utterance at once and drops what is left of it.
    virtual void abort() = 0;

    // Nanoseconds of audio that reached the sink since the output was made;
    // an output that cannot tell says 0.
    virtual qint64 deliveredNs() const { return 0; }
    // Called from a streaming thread when the first buffer of an utterance
    // reaches the sink; an output that cannot tell never calls it.
    virtual void setFirstBufferCallback(const std::function<void()> &callback)
    {
        Q_UNUSED(callback);
    }
};
