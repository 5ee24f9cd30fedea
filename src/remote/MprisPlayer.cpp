/*
 * Offers the panel's announcements to media controls on the session bus and reports changes in
 * them. start takes the bus name and registers the object; calls from the bus then pass through
 * the adaptors to the player and on to PanelActions. The way back is separate: stateChanged leads
 * to panelChanged, which replaces the snapshot m_shown and announces the difference. The property
 * getters read that snapshot, so what they answer matches what was last announced.
 */
#include "remote/MprisPlayer.h"

#include "panel/PanelActions.h"
#include "remote/MprisAdaptors.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace {

const QString &playerInterface()
{
    static const QString name = QStringLiteral("org.mpris.MediaPlayer2.Player");
    return name;
}

} // namespace

std::unique_ptr<MprisPlayer> MprisPlayer::start(
    PanelActions &actions, QDBusConnection bus, QString *why)
{
    // Without a bus there is nothing to tell the user, so why stays untouched.
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    const QString service = QString::fromLatin1(ServiceName);
    // Without queueing: a name held by another program stays its own, and
    // this one answers nowhere rather than under a name of its own making.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken
        = bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        if (why)
            *why = QStringLiteral(
                "KirevoVoz4: %1 は別のプログラムが使用中のため、メディアキーでは放送を操作できません"
                " (media keys go to the program that holds the name)")
                       .arg(service);
        return nullptr;
    }
    std::unique_ptr<MprisPlayer> player(new MprisPlayer(actions, bus));
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), player.get(),
            QDBusConnection::ExportAdaptors)) {
        // The name was taken above and is given back, so that it does not stay held with no object
        // behind it.
        bus.unregisterService(service);
        if (why)
            *why = QStringLiteral("KirevoVoz4: %1 を登録できません (could not register the player)")
                       .arg(QString::fromLatin1(ObjectPath));
        return nullptr;
    }
    return player;
}

// Keeps a reference to the actions, which must outlive the player. Taking the state here gives the
// first change something to be compared with.
MprisPlayer::MprisPlayer(PanelActions &actions, QDBusConnection bus)
    : m_actions(actions)
    , m_bus(std::move(bus))
    , m_shown(actions.state())
{
    // The adaptors are children of the player and are deleted with it. They must exist for
    // ExportAdaptors to have interfaces to offer.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_actions, &PanelActions::stateChanged, this, &MprisPlayer::panelChanged);
}

MprisPlayer::~MprisPlayer()
{
    m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
    m_bus.unregisterService(QString::fromLatin1(ServiceName));
}

QString MprisPlayer::playbackStatus() const
{
    return m_shown.speaking ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

bool MprisPlayer::canGoNext() const
{
    return m_shown.announcements && m_shown.announcementCount > 0;
}

bool MprisPlayer::canGoPrevious() const
{
    return canGoNext();
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap data;
    // A number below 1 means no announcement; MPRIS reserves this path for having no track.
    if (m_shown.announcementNumber < 1) {
        data.insert(QStringLiteral("mpris:trackid"),
            QVariant::fromValue(
                QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return data;
    }
    data.insert(QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(
            QStringLiteral("/org/kirevovoz4/announcement/%1").arg(m_shown.announcementNumber))));
    data.insert(QStringLiteral("xesam:title"), m_shown.announcement);
    return data;
}

// Changes nothing here itself; the new title and status follow when the panel reports its state.
void MprisPlayer::next()
{
    m_actions.announcementNext();
}

void MprisPlayer::previous()
{
    m_actions.announcementBack();
}

void MprisPlayer::stop()
{
    m_actions.announcementStop();
}

void MprisPlayer::panelChanged()
{
    const PanelState before = m_shown;
    // Must be asked before m_shown is replaced, because canGoNext reads it.
    const bool couldStep = canGoNext();
    m_shown = m_actions.state();

    QVariantMap changed;
    if (m_shown.speaking != before.speaking)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (m_shown.announcementNumber != before.announcementNumber
        || m_shown.announcement != before.announcement)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (canGoNext() != couldStep) {
        changed.insert(QStringLiteral("CanGoNext"), canGoNext());
        changed.insert(QStringLiteral("CanGoPrevious"), canGoPrevious());
    }
    // The panel changed something no player shows (a fare, the backlight).
    if (changed.isEmpty())
        return;
    // Qt does not send this signal for adaptor properties, so it is built by hand. Going from
    // silent at announcement 3 to speaking 4 sends one signal with PlaybackStatus and Metadata.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The last list would name properties changed without a value; it is empty because the map
    // carries the values.
    signal << playerInterface() << changed << QStringList();
    m_bus.send(signal);
}
