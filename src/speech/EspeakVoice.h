#pragma once

#include "speech/SpeechVoice.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <span>

// The Japanese voice of the speech synthesiser. The synthesiser keeps one
// state for the whole process, so there is one voice; syntheses from
// several threads take turns.
class EspeakVoice
{
public:
    // The voice, started on first use; null when the synthesiser, its data
    // or its Japanese voice is missing.
    static EspeakVoice *instance();

    int sampleRate() const { return m_sampleRate; }
    // The names of the variants the voice can be given (besides none).
    QStringList variants() const;

    // Receives the samples as they are made; returns false to stop.
    using Sink = std::function<bool(std::span<const qint16>)>;

    // Says katakana with the given settings; false when the synthesis
    // failed or the sink stopped it.
    bool synthesize(const QString &katakana, const SpeechVoice &voice, const Sink &sink);

    EspeakVoice(const EspeakVoice &) = delete;
    EspeakVoice &operator=(const EspeakVoice &) = delete;

private:
    EspeakVoice() = default;
    ~EspeakVoice();
    bool start();

    int m_sampleRate = 0;
    bool m_started = false;
};
