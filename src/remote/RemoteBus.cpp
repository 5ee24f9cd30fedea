/*
 * Publishes a PanelActions object on D-Bus and withdraws it again. startOnSessionBus decides
 * whether to serve at all; start does the registering. A remote call lands in a slot, which
 * refuses bad arguments at once or hands the action a callback from later() that answers the
 * caller once the action has run. In the other direction, stateChanged leads to tellChanges, which
 * compares the state with the last snapshot and broadcasts the differences.
 */
#include "remote/RemoteBus.h"

#include "board/BoardModel.h"
#include "platform/UserConfigFile.h"
#include "remote/DBusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

// The first snapshot is taken here, so the first stateChanged is compared with the state at the
// start and not told as if every property were new.
RemoteBus::RemoteBus(PanelActions &actions, const QDBusConnection &bus)
    : m_actions(actions)
    , m_bus(bus)
    , m_last(properties(actions.state()))
{
    connect(&m_actions, &PanelActions::stateChanged, this, &RemoteBus::tellChanges);
}

RemoteBus::~RemoteBus()
{
    // An instance that start gave up on must not release the name, which another program may hold.
    if (!m_registered)
        return;
    m_bus.unregisterObject(QLatin1String(DBusNames::Path));
    m_bus.unregisterService(QLatin1String(DBusNames::Service));
}

std::unique_ptr<RemoteBus> RemoteBus::start(
    PanelActions &actions, const QDBusConnection &bus, QString *refusal)
{
    // Leaves refusal untouched, so startOnSessionBus stays silent about a bus that does not
    // connect.
    if (!bus.isConnected())
        return {};
    std::unique_ptr<RemoteBus> service(new RemoteBus(actions, bus));
    QDBusConnection connection = bus;
    // The object goes on first, so a client that sees the name appear finds something behind it.
    if (!connection.registerObject(QLatin1String(DBusNames::Path), service.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        if (refusal)
            *refusal = QStringLiteral("遠隔操作のオブジェクトを登録できません (cannot register %1)")
                           .arg(QLatin1String(DBusNames::Path));
        return {};
    }
    if (!connection.registerService(QLatin1String(DBusNames::Service))) {
        // Done by hand, since the destructor skips an instance whose m_registered is still false.
        connection.unregisterObject(QLatin1String(DBusNames::Path));
        if (refusal)
            *refusal = QStringLiteral("%1 は別のKirevoVoz4が使っています。遠隔操作はそちらへ "
                                      "(another KirevoVoz4 holds the name; remote control goes "
                                      "to it)")
                           .arg(QLatin1String(DBusNames::Service));
        return {};
    }
    service->m_registered = true;
    return service;
}

namespace {

// A bus that is there: named by the environment, or the user's own socket.
// libdbus would otherwise try to launch one, which is not ours to do.
bool sessionBusThere()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    const QFileInfo socket(runtime + QStringLiteral("/bus"));
    // A socket is neither a regular file nor a directory, so one of those under this name does not
    // count as a bus.
    return socket.exists() && !socket.isFile() && !socket.isDir();
}

bool enabledByUser()
{
    UserConfigFile file(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/remote.conf"));
    return file.settings().value(QStringLiteral("dbus/enabled"), true).toBool();
}

} // namespace

std::unique_ptr<RemoteBus> RemoteBus::startOnSessionBus(PanelActions &actions)
{
    if (!sessionBusThere() || !enabledByUser())
        return {};
    QString refusal;
    std::unique_ptr<RemoteBus> service = start(actions, QDBusConnection::sessionBus(), &refusal);
    if (!service && !refusal.isEmpty())
        std::fprintf(stderr, "KirevoVoz4: %s\n", refusal.toLocal8Bit().constData());
    return service;
}

// The keys must match the Q_PROPERTY names of the class: clients read a value by one and hear of
// its change by the other.
QVariantMap RemoteBus::properties(const PanelState &s)
{
    return {
        {QStringLiteral("Route"), s.route},
        {QStringLiteral("Section"), s.section},
        {QStringLiteral("Stop"), s.stop},
        {QStringLiteral("StopCount"), s.stopCount},
        {QStringLiteral("StopName"), s.stopName},
        {QStringLiteral("Fares"), s.fares},
        {QStringLiteral("Page"), s.page},
        {QStringLiteral("PageCount"), s.pageCount},
        {QStringLiteral("Model"), s.model},
        {QStringLiteral("PagesOn"), s.pagesOn},
        {QStringLiteral("RouteSet"), s.routeSet},
        {QStringLiteral("LateNight"), s.lateNight},
        {QStringLiteral("Cleared"), s.cleared},
        {QStringLiteral("Backlight"), s.backlight},
        {QStringLiteral("Announcements"), s.announcements},
        {QStringLiteral("Recording"), s.recording},
    };
}

// Sends one signal with just the properties that differ from m_last. A step from stop 4 to 5 gives
// Stop and, if the text differs, StopName, but not an unchanged Route; a stateChanged that alters
// no value sends nothing.
void RemoteBus::tellChanges()
{
    const QVariantMap now = properties(m_actions.state());
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_last.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_last = now;
    if (changed.isEmpty())
        return;
    // Qt does not emit this signal for exported properties by itself. The empty list is its third
    // argument, the names of properties invalidated without a new value.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(DBusNames::Path),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QLatin1String(DBusNames::Interface) << changed << QStringList();
    m_bus.send(signal);
}

// Works only while a D-Bus call is being handled, because connection() and message() are valid
// just then; both are copied into the callback. The delayed reply keeps Qt from answering as soon
// as the slot returns. The callback does not touch this object, so it can run later, and it
// answers this one call only.
PanelActions::Reply RemoteBus::later()
{
    setDelayedReply(true);
    return [bus = connection(), call = message()](const PanelActions::Result &result) {
        if (result.done) {
            bus.send(call.createReply());
            return;
        }
        // A failure without text stands for a locked control; one with text is passed on, its
        // detail on a new line.
        if (result.message.isEmpty()) {
            bus.send(call.createErrorReply(QLatin1String(DBusNames::ErrorLocked),
                QStringLiteral("この操作は今は使えません (the control is locked now)")));
            return;
        }
        QString text = result.message;
        if (!result.detail.isEmpty())
            text += QLatin1Char('\n') + result.detail;
        bus.send(call.createErrorReply(QLatin1String(DBusNames::ErrorRefused), text));
    };
}

// Takes the place of later(), so a slot that refuses must return without starting the action.
void RemoteBus::refuse(const QString &why)
{
    sendErrorReply(QLatin1String(DBusNames::ErrorInvalid), why);
}

// later() is evaluated before the action is entered, so the reply is ready even if the action
// answers at once.
void RemoteBus::SetRoute(const QString &route, int section)
{
    m_actions.setRoute(route, section, later());
}

void RemoteBus::Forward()
{
    m_actions.forward(later());
}

void RemoteBus::Back()
{
    m_actions.back(later());
}

void RemoteBus::AnnouncementNext()
{
    m_actions.announcementNext(later());
}

void RemoteBus::AnnouncementBack()
{
    m_actions.announcementBack(later());
}

void RemoteBus::AnnouncementStop()
{
    m_actions.announcementStop(later());
}

void RemoteBus::SetLateNight(bool on)
{
    m_actions.setLateNight(on, later());
}

void RemoteBus::SetCleared(bool on)
{
    m_actions.setCleared(on, later());
}

void RemoteBus::SetBacklight(int state)
{
    if (state < 0 || state > 2)
        return refuse(QStringLiteral("バックライトは 0 (OFF)、1 (ON1)、2 (ON2) です "
                                     "(the backlight is 0, 1 or 2, not %1)")
                          .arg(state));
    m_actions.setBacklight(state, later());
}

void RemoteBus::SetBoardModel(const QString &model)
{
    if (!BoardModel::fromKey(model)) {
        QStringList keys;
        for (BoardModel::Id id : BoardModel::all())
            keys.append(BoardModel::of(id).key());
        return refuse(QStringLiteral("その機種はありません (no model %1; the models are %2)")
                          .arg(model, keys.join(QStringLiteral(", "))));
    }
    m_actions.setBoardModel(model, later());
}

void RemoteBus::SetPagesOn(bool on)
{
    m_actions.setPagesOn(on, later());
}

void RemoteBus::StartRecording()
{
    m_actions.setRecording(true, later());
}

void RemoteBus::StopRecording()
{
    m_actions.setRecording(false, later());
}

void RemoteBus::SaveStill(const QString &path)
{
    m_actions.saveStillTo(path, later());
}
