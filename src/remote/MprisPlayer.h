#pragma once

#include "panel/PanelState.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class PanelActions;

// The announcement list as a media player on D-Bus (MPRIS), so that media
// keys, the desktop's media controls and playerctl step it: next and
// previous say the next or the previous announcement, stop silences it, and
// the title is the announcement being said. Everything it does goes through
// the panel's one way in; what a list cannot do (play, pause, seek, open) is
// reported as not available and does nothing.
class MprisPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.kirevovoz4";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

    // Takes the player's name on `bus` and answers there from then on.
    // Null when the bus is not there, or, with `why` set to one line to
    // show, when another program holds the name: nothing is registered then.
    static std::unique_ptr<MprisPlayer> start(
        PanelActions &actions, QDBusConnection bus, QString *why = nullptr);
    ~MprisPlayer() override;

    // What the properties read, from the panel's state.
    QString playbackStatus() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    QVariantMap metadata() const;

    void next();
    void previous();
    void stop();

private:
    MprisPlayer(PanelActions &actions, QDBusConnection bus);
    // Tells the bus of every property that the panel's change changed, once.
    void panelChanged();

    PanelActions &m_actions;
    QDBusConnection m_bus;
    PanelState m_shown;
};
