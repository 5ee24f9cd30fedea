#pragma once

#include "speech/TapeEntry.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class SpeechEngine;
class mdlSndAPI;

// The announcement player: the announcements of the current route, read
// from its file, stepped through like a tape, each step first playing its
// pre-announcement sound and then speaking the entry's text.
class mdlM_Tape
{
public:
    // What the player reads of the options at the moment it plays.
    struct SoundOptions
    {
        bool alwaysSameSound = false; // one sound before every forward step
        QString alwaysSound; // that sound's file
        std::array<QString, 3> flagSounds; // the files of sound flags 1, 2, 3
        qint16 sync = 0; // nonzero: the speech waits for the sound to end
    };

    // The announcement frame of the control panel, as the player drives it.
    struct Controls
    {
        std::function<void(bool)> setFrameEnabled;
        std::function<void(const QString &)> setFrameCaption;
        std::function<void()> enableButtons;
    };

    explicit mdlM_Tape(mdlSndAPI &sound);
    ~mdlM_Tape();
    mdlM_Tape(const mdlM_Tape &) = delete;
    mdlM_Tape &operator=(const mdlM_Tape &) = delete;

    void setControls(Controls controls);
    void setSoundOptions(std::function<SoundOptions()> options);
    // Test seam: the name of the running system, as GetOsInfo gives it.
    void setOsName(std::function<QString()> osName);

    void InitTape();
    void ReleaseTape();
    bool SpeechAvailable() const { return m_speechAvailable; }
    // folder ends in a separator when it is not empty.
    void LoadTapeList(const QString &folder, const QString &route);
    void TapeNext();
    void TapeBack();
    void SpeakTape(qint32 n);
    void StopTape();

    qint32 GetTapePos() const { return m_tapePos; }
    qint32 GetTapeCount() const { return m_tapeCount; }
    qint16 GetTapeSoundFlag(qint32 n) const;
    qint16 GetTapeStepFlag(qint32 n) const;
    const QList<TapeEntry> &TapeList() const { return m_tapeList; }

    // The engine, for its settings dialog and for the tools and tests that
    // listen to it; null when none.
    SpeechEngine *engine() const { return m_engine.get(); }

private:
    bool onVista() const;
    void showSpeechState();
    void speechFailed();
    void loadFailed();
    QString flagSound(const SoundOptions &options, qint32 n) const;
    void playChime(const QString &file, const QString &channel, qint16 sync);

    mdlSndAPI &m_sound;
    Controls m_controls;
    std::function<SoundOptions()> m_options;
    std::function<QString()> m_osName;
    std::unique_ptr<SpeechEngine> m_engine;
    bool m_speechAvailable = false;
    QList<TapeEntry> m_tapeList;
    qint32 m_tapeCount = 0;
    qint32 m_tapePos = 0;
};
