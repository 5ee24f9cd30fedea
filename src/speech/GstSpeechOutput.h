#pragma once

#include "speech/SpeechOutput.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

// Speech samples played through GStreamer: an application source feeding
// the same audio output as the sound channels, or, without one, a sink
// that keeps real time so that speech lasts as long as it would be heard.
class GstSpeechOutput : public SpeechOutput
{
public:
    GstSpeechOutput();
    ~GstSpeechOutput() override;
    GstSpeechOutput(const GstSpeechOutput &) = delete;
    GstSpeechOutput &operator=(const GstSpeechOutput &) = delete;

    bool begin(int sampleRate) override;
    bool write(std::span<const qint16> samples) override;
    void finish(const std::function<bool()> &cancelled) override;
    void abort() override;

    qint64 deliveredNs() const override { return m_deliveredNs.load(); }
    void setFirstBufferCallback(const std::function<void()> &callback) override;

private:
    struct Pipeline;

    std::unique_ptr<Pipeline> m_pipeline;
    std::function<void()> m_firstBuffer;
    std::atomic<qint64> m_deliveredNs {0};
    qint64 m_written = 0;
    int m_rate = 0;
};
