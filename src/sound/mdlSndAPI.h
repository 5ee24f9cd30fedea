#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "sound/SoundDevice.h"

// The sound player: one file at a time on each of the four channels "S1"
// to "S4", either started and left to play or played to its end before the
// call returns. It keeps no state of its own; what is open on a channel is
// held by the device under the channel's alias.
class mdlSndAPI : public QObject
{
    Q_OBJECT
public:
    explicit mdlSndAPI(QObject *parent = nullptr);
    explicit mdlSndAPI(std::unique_ptr<SoundDevice> device, QObject *parent = nullptr);
    ~mdlSndAPI() override;

    // sync: nonzero plays to the end before returning, then pauses for
    // pauseMs; zero starts the sound and returns at once.
    void PlaySnd(const QString &file, const QString &channel, int sync, int pauseMs);
    void CloseAllSnd();
    // Starts the sound system for the kinds of the files that exist among
    // these, without waiting for it, so that their first sound finds it
    // ready. With none, nothing is started.
    void prepare(const QStringList &files);

    // The device's name for a channel: the executable's base name followed
    // by the channel name.
    QString aliasOf(const QString &channel) const;
    // The type a file name asks for, from its last three characters.
    static std::optional<SoundType> typeOf(const QString &file);

    SoundDevice &device() { return *m_device; }

    // Hears every sound the player starts (the file, its channel) and every
    // channel it silences (an empty file), so that a live recording can mix
    // what plays. None stops the listening.
    using Observer = std::function<void(const QString &file, const QString &channel)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    std::unique_ptr<SoundDevice> m_device;
    QString m_aliasBase;
    Observer m_observer;
};
