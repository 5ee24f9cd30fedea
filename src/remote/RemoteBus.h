#pragma once

#include "panel/PanelActions.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The panel served on a D-Bus connection, under the well-known name of
// DBusNames: a method for every action of the panel's one way in, each
// answered once the panel's handler has run through its input gate, the
// state as read-only properties, and one PropertiesChanged for each change
// the panel tells of. A refusal comes back as an error carrying the panel's
// own text; the panel shows its box only where a click would.
class RemoteBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.kirevovoz4.Panel")
    Q_PROPERTY(QString Route READ route)
    Q_PROPERTY(int Section READ section)
    Q_PROPERTY(int Stop READ stop)
    Q_PROPERTY(int StopCount READ stopCount)
    Q_PROPERTY(QString StopName READ stopName)
    Q_PROPERTY(QStringList Fares READ fares)
    Q_PROPERTY(int Page READ page)
    Q_PROPERTY(int PageCount READ pageCount)
    Q_PROPERTY(QString Model READ model)
    Q_PROPERTY(bool PagesOn READ pagesOn)
    Q_PROPERTY(bool RouteSet READ routeSet)
    Q_PROPERTY(bool LateNight READ lateNight)
    Q_PROPERTY(bool Cleared READ cleared)
    Q_PROPERTY(int Backlight READ backlight)
    Q_PROPERTY(bool Announcements READ announcements)
    Q_PROPERTY(bool Recording READ recording)
public:
    ~RemoteBus() override;

    // Takes the name and serves the panel on `bus`. When another program
    // holds the name already, nothing is registered, `refusal` says so and
    // the result is empty.
    static std::unique_ptr<RemoteBus> start(
        PanelActions &actions, const QDBusConnection &bus, QString *refusal = nullptr);
    // At the program's start: on the session bus when there is one and the
    // user's configuration (remote.conf, [dbus] enabled) does not turn it
    // off. Never launches a bus; a second program says so in one line on
    // standard error and serves nothing.
    static std::unique_ptr<RemoteBus> startOnSessionBus(PanelActions &actions);

    // Every property by its D-Bus name.
    static QVariantMap properties(const PanelState &state);

    QString route() const { return m_actions.state().route; }
    int section() const { return m_actions.state().section; }
    int stop() const { return m_actions.state().stop; }
    int stopCount() const { return m_actions.state().stopCount; }
    QString stopName() const { return m_actions.state().stopName; }
    QStringList fares() const { return m_actions.state().fares; }
    int page() const { return m_actions.state().page; }
    int pageCount() const { return m_actions.state().pageCount; }
    QString model() const { return m_actions.state().model; }
    bool pagesOn() const { return m_actions.state().pagesOn; }
    bool routeSet() const { return m_actions.state().routeSet; }
    bool lateNight() const { return m_actions.state().lateNight; }
    bool cleared() const { return m_actions.state().cleared; }
    int backlight() const { return m_actions.state().backlight; }
    bool announcements() const { return m_actions.state().announcements; }
    bool recording() const { return m_actions.state().recording; }

public slots:
    void SetRoute(const QString &route, int section);
    void Forward();
    void Back();
    void AnnouncementNext();
    void AnnouncementBack();
    void AnnouncementStop();
    void SetLateNight(bool on);
    void SetCleared(bool on);
    // 0 OFF, 1 ON1, 2 ON2.
    void SetBacklight(int state);
    void SetBoardModel(const QString &model);
    void SetPagesOn(bool on);
    void StartRecording();
    void StopRecording();
    // The board's picture as PNG at an absolute path.
    void SaveStill(const QString &path);

private:
    RemoteBus(PanelActions &actions, const QDBusConnection &bus);

    // The answer to the call being handled, sent once the action has run.
    PanelActions::Reply later();
    void refuse(const QString &why);
    void tellChanges();

    PanelActions &m_actions;
    QDBusConnection m_bus;
    QVariantMap m_last;
    // The name and the object are ours to give back.
    bool m_registered = false;
};
