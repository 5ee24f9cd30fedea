#pragma once

#include "speech/SpeechVoice.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

// The voice of an engine that the user can adjust: what its settings
// dialog shows, the sample it speaks and the settings it keeps.
class AdjustableVoice
{
public:
    virtual ~AdjustableVoice() = default;

    virtual SpeechVoice voice() const = 0;
    // The names of the variants the voice can be given (besides none).
    virtual QStringList voiceVariants() const = 0;
    // Speaks with settings other than the saved ones (the dialog's sample).
    virtual bool speakWith(const QString &text, const SpeechVoice &voice) = 0;
    // Takes new settings and saves them; false when they could not be saved.
    virtual bool setVoice(const SpeechVoice &voice) = 0;
};

// The text-to-speech engine as the announcement player uses it: speak,
// stop, a status query and the voice its settings dialog adjusts. Each call
// returns false when the engine failed. Speaking returns at once; the
// speech goes on by itself until it ends or is stopped.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    virtual bool speak(const QString &text) = 0;
    virtual bool stop() = 0;
    // 1 while speaking, 0 when silent, -1 when the engine can no longer
    // make a sound (the caller then stops it).
    virtual qint32 status() = 0;
    // The voice a settings dialog adjusts; null when the engine has none.
    virtual AdjustableVoice *adjustableVoice() { return nullptr; }
    // Begins whatever slow start the engine left for later; returns at once.
    virtual void warmUp() { }

    using Factory = std::function<std::unique_ptr<SpeechEngine>()>;
    using Check = std::function<bool()>;

    // Creates the engine of this system; empty when it cannot (no speech
    // library or no Japanese voice).
    static std::unique_ptr<SpeechEngine> create();
    // The engine for the announcement player, decided at once from a look
    // at the engine's files but started only when first needed, off the
    // GUI thread; empty when the files are missing. failed is called on the
    // GUI thread when that later start makes nothing.
    static std::unique_ptr<SpeechEngine> prepare(std::function<void()> failed);
    // Test seam: what create() makes instead; an empty factory restores
    // the real engine. Given installed, prepare() decides by it and makes
    // the engine later with the factory; without, prepare() makes it at once.
    static void setFactory(Factory factory, Check installed = {});
};
