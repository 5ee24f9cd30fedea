#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

// The text-to-speech engine as the announcement player uses it: speak,
// stop, a status query and the engine's own settings dialog. Each call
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
    // Shows the engine's settings dialog, modal to the owner.
    virtual bool showSettings(QWidget *owner, const QString &title) = 0;

    using Factory = std::function<std::unique_ptr<SpeechEngine>()>;

    // Creates the engine of this system; empty when it cannot (no speech
    // library or no Japanese voice).
    static std::unique_ptr<SpeechEngine> create();
    // Test seam: what create() makes instead; an empty factory restores
    // the real engine.
    static void setFactory(Factory factory);
};
