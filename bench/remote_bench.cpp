// Remote control on a bus of the benchmark's own: a Forward or Back call
// from another connection to the new fares painted in the board's boxes,
// against one 60 Hz frame; and 100 state changes a second made through the
// interface while a second connection watches PropertiesChanged, which must
// end on the program's final state.
#include <benchmark/benchmark.h>

#include "PrivateBus.h"
#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "platform/AppInfo.h"
#include "remote/DBusNames.h"
#include "remote/RemoteBus.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString Service = QLatin1String(DBusNames::Service);
const QString Path = QLatin1String(DBusNames::Path);
const QString Interface = QLatin1String(DBusNames::Interface);

QDBusMessage methodCall(const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    m.setArguments(args);
    return m;
}

// Runs events until `done` or the limit; false at the limit.
template <typename Done> bool runEventsUntil(Done done, int limitMs)
{
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
    limit.start(limitMs);
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !late || done();
}

// A call whose answer is waited for with the event loop running.
QDBusMessage callAndWait(QDBusConnection &bus, const QString &method, const QVariantList &args = {})
{
    QDBusPendingCall pending = bus.asyncCall(methodCall(method, args), 30000);
    QDBusPendingCallWatcher watcher(pending);
    runEventsUntil([&] { return watcher.isFinished(); }, 30000);
    return watcher.isFinished() ? pending.reply() : QDBusMessage();
}

std::string failure(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::InvalidMessage)
        return "no answer from the program on the bus";
    return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
}

// The demo's settings, made by the settings tool as ./run.sh makes them.
QString demoSettings(const QTemporaryDir &dir)
{
    const QString out = dir.filePath(AppInfo::executableBaseName() + QStringLiteral(".in4"));
    QProcess tool;
    tool.start(QStringLiteral(KIREVO_IN4_TOOL),
        {QStringLiteral("make"), QStringLiteral(KIREVO_SOURCE_DIR "/demo/KirevoVoz4.in4.txt"),
            out});
    tool.waitForFinished(60000);
    return tool.exitCode() == 0 ? out : QString();
}

// The live program on the demo route, served on the private bus, with a
// caller's connection that set the route through the interface.
class LiveProgram
{
public:
    std::unique_ptr<KirevoApp> app;
    QDBusConnection caller {QString()};
    std::string error;

    bool start()
    {
        if (PrivateBus::instance().address.isEmpty())
            return fail("cannot start a dbus-daemon of our own");
        if (!config.isValid() || demoSettings(settings).isEmpty())
            return fail("cannot make the demo settings");
        // The user's own remote.conf could turn the service off.
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        SettingsLocation::setFolderOverride(settings.path());
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        caller = connection(QStringLiteral("remote-bench-caller"));
        if (!caller.isConnected())
            return fail("the caller cannot connect to the private bus");
        // The route as the route list would set it, lamp test and all.
        const QDBusMessage set
            = callAndWait(caller, QStringLiteral("SetRoute"), {QStringLiteral("1"), 1});
        if (set.type() != QDBusMessage::ReplyMessage)
            return fail("SetRoute: " + failure(set));
        return true;
    }

    PanelActions &actions() { return app->panel().actions(); }

    ~LiveProgram()
    {
        app.reset();
        QCoreApplication::processEvents();
        SettingsLocation::setFolderOverride(QString());
        if (m_oldConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    }

private:
    bool fail(const std::string &why)
    {
        error = why;
        return false;
    }
    QTemporaryDir settings;
    QTemporaryDir config;
    QByteArray m_oldConfigHome;
};

// The moment each fare box was last painted showing something other than
// what it showed when the watch began: the boxes repainted with the new
// fares, on the window's surface and not only in their own images.
class BoxPaints : public QObject
{
public:
    explicit BoxPaints(const Form1 &board)
    {
        for (int i = 1; i <= board.boxCount(); ++i) {
            M_Degit *box = board.Degit(i);
            box->installEventFilter(this);
            m_boxes.push_back(box);
        }
    }

    void begin()
    {
        m_before.clear();
        m_paintedNew.clear();
        for (M_Degit *box : m_boxes)
            m_before.insert(box, shown(box));
        m_clock.start();
    }
    // Some visible box shows new fares and every such box has been painted
    // since; the time of the last of those paints.
    std::optional<qint64> allNewPainted() const
    {
        qint64 last = -1;
        for (M_Degit *box : m_boxes) {
            if (!box->isVisible() || shown(box) == m_before.value(box))
                continue;
            const auto painted = m_paintedNew.constFind(box);
            if (painted == m_paintedNew.cend())
                return std::nullopt;
            last = std::max(last, *painted);
        }
        if (last < 0)
            return std::nullopt;
        return last;
    }
    qint64 elapsedNs() const { return m_clock.nsecsElapsed(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_clock.isValid())
            return false;
        auto *box = static_cast<M_Degit *>(watched);
        if (shown(box) != m_before.value(box))
            m_paintedNew.insert(box, m_clock.nsecsElapsed());
        return false;
    }

private:
    static QString shown(const M_Degit *box)
    {
        return box->displayText() + QLatin1Char('\n') + box->secondDisplayText();
    }
    std::vector<M_Degit *> m_boxes;
    QHash<const M_Degit *, QString> m_before;
    QHash<const M_Degit *, qint64> m_paintedNew;
    QElapsedTimer m_clock;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Forward and Back by turns from a stop in the middle of the route, each
// timed from the call to the last box painted with the new fares, and
// separately to the caller's answer.
void BM_DBusStepToFaresPainted(benchmark::State &state)
{
    LiveProgram program;
    if (!program.start()) {
        state.SkipWithError(program.error.c_str());
        return;
    }
    // Three stops on, so that both ways change the fares.
    for (int i = 0; i < 3; ++i) {
        const QDBusMessage step = callAndWait(program.caller, QStringLiteral("Forward"));
        if (step.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError(("Forward: " + failure(step)).c_str());
            return;
        }
    }
    runEventsUntil([] { return false; }, 200);

    BoxPaints paints(program.app->board());
    std::vector<double> paintedMs, answeredMs;
    int turn = 0;
    for (auto _ : state) {
        const QString method = turn++ % 2 == 0 ? QStringLiteral("Forward") : QStringLiteral("Back");
        paints.begin();
        QDBusPendingCall pending = program.caller.asyncCall(methodCall(method), 30000);
        QDBusPendingCallWatcher watcher(pending);
        std::optional<qint64> answered;
        QObject::connect(
            &watcher, &QDBusPendingCallWatcher::finished, [&] { answered = paints.elapsedNs(); });
        std::optional<qint64> painted;
        const bool inTime = runEventsUntil(
            [&] {
                if (!painted)
                    painted = paints.allNewPainted();
                return painted && answered;
            },
            10000);
        if (!inTime) {
            state.SkipWithError(
                painted ? "the call was never answered" : "the boxes never showed new fares");
            return;
        }
        if (pending.isError()) {
            state.SkipWithError(
                ((method + QStringLiteral(": ")).toStdString() + failure(pending.reply())).c_str());
            return;
        }
        paintedMs.push_back(double(*painted) / 1e6);
        answeredMs.push_back(double(*answered) / 1e6);
        state.SetIterationTime(double(*painted) / 1e9);
    }
    state.counters["painted_median_ms"] = percentile(paintedMs, 0.5);
    state.counters["painted_max_ms"] = percentile(paintedMs, 1.0);
    state.counters["answered_median_ms"] = percentile(answeredMs, 0.5);
    state.counters["answered_max_ms"] = percentile(answeredMs, 1.0);
    state.counters["frame_60Hz_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_DBusStepToFaresPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

QVariant plain(const QVariant &v)
{
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

// What a watching program knows of the panel: GetAll once, then every
// PropertiesChanged laid over it, as a client keeps its copy.
class Watcher : public QObject
{
    Q_OBJECT
public:
    explicit Watcher(QDBusConnection bus)
        : m_bus(bus)
    { }
    bool subscribe()
    {
        if (!m_bus.connect(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(changed(QString, QVariantMap, QStringList))))
            return false;
        const std::optional<QVariantMap> all = getAll();
        if (!all)
            return false;
        known = *all;
        return true;
    }
    // A round trip to the program, after which every signal it sent before
    // answering has reached this connection.
    bool sync() { return getAll().has_value(); }
    QVariantMap known;
    int notifications = 0;
    qint64 lastAt = -1;
    QElapsedTimer clock;

public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface != Interface)
            return;
        ++notifications;
        lastAt = clock.isValid() ? clock.elapsed() : -1;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            known.insert(it.key(), plain(it.value()));
    }

private:
    std::optional<QVariantMap> getAll()
    {
        QDBusMessage all = QDBusMessage::createMethodCall(Service, Path,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        all << Interface;
        // The program answers on this thread, so the call must not block it.
        QDBusPendingCall pending = m_bus.asyncCall(all, 10000);
        QDBusPendingCallWatcher answer(pending);
        runEventsUntil([&] { return answer.isFinished(); }, 10000);
        const QDBusMessage reply = answer.isFinished() ? pending.reply() : QDBusMessage();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = plain(*it);
        return map;
    }
    QDBusConnection m_bus;
};

// Differences between what the watcher knows and the program's state.
QStringList differences(const QVariantMap &known, const QVariantMap &actual)
{
    QStringList out;
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (known.value(it.key()) != it.value())
            out.append(it.key());
    }
    return out;
}

// 100 changes a second for three seconds through the interface: late-night
// toggles (argument 0) or steps to and fro along the route (argument 1), each call
// sent on its 10 ms tick without waiting for the one before. Fails when the
// watcher's copy does not end on the program's final state.
void BM_DBusHundredChangesASecondWatched(benchmark::State &state)
{
    const bool stepping = state.range(0) == 1;
    constexpr int Changes = 300;
    LiveProgram program;
    if (!program.start()) {
        state.SkipWithError(program.error.c_str());
        return;
    }
    // The steps walk the route end to end and back, so that the stop after
    // every step differs from the one before it and a lost last change shows.
    QStringList walk;
    const int stops = program.actions().state().stopCount;
    if (stepping && stops < 2) {
        state.SkipWithError("the demo route has no second stop");
        return;
    }
    for (int i = 0, stop = program.actions().state().stop, way = 1; stepping && i < Changes; ++i) {
        if (stop + way < 1 || stop + way > stops)
            way = -way;
        stop += way;
        walk.append(way > 0 ? QStringLiteral("Forward") : QStringLiteral("Back"));
    }
    QDBusConnection watching = connection(QStringLiteral("remote-bench-watcher"));
    Watcher watcher(watching);
    if (!watcher.subscribe()) {
        state.SkipWithError("the watcher cannot subscribe to PropertiesChanged");
        return;
    }
    runEventsUntil([] { return false; }, 200);

    int sent = 0, answered = 0, refused = 0, stateChanges = 0, notifications = 0;
    qint64 tailMs = 0, runMs = 0;
    QStringList lost;
    for (auto _ : state) {
        const int notifiedBefore = watcher.notifications;
        int changesBefore = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &program.actions(), &PanelActions::stateChanged, [&changesBefore] { ++changesBefore; });
        std::vector<std::unique_ptr<QDBusPendingCallWatcher>> calls;
        bool lateNight = program.actions().state().lateNight;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (sent == Changes) {
                tick.stop();
                return;
            }
            QDBusMessage m;
            if (stepping) {
                m = methodCall(walk.at(sent));
            } else {
                lateNight = !lateNight;
                m = methodCall(QStringLiteral("SetLateNight"), {lateNight});
            }
            auto call
                = std::make_unique<QDBusPendingCallWatcher>(program.caller.asyncCall(m, 30000));
            QObject::connect(call.get(), &QDBusPendingCallWatcher::finished,
                [&answered, &refused](QDBusPendingCallWatcher *w) {
                    ++answered;
                    if (w->isError())
                        ++refused;
                });
            calls.push_back(std::move(call));
            ++sent;
        });
        QElapsedTimer run;
        run.start();
        watcher.clock.start();
        tick.start();
        runEventsUntil([&] { return sent == Changes && answered == Changes; }, 60000);
        runMs = run.elapsed();
        // Notifications may still be on their way after the last answer.
        // The program answers a call of the watcher's only after every
        // signal it sent before, in order, so once that answer is in (and
        // the events queued with it have run) the copy is all it will be.
        // Waiting only until the copy matches would be fooled by an earlier
        // state equal to the final one with a stale notification behind it.
        if (!watcher.sync()) {
            state.SkipWithError("the watcher's call to the program was not answered");
            return;
        }
        runEventsUntil([] { return false; }, 100);
        tailMs = watcher.lastAt < 0 ? -1 : watcher.lastAt - runMs;
        QObject::disconnect(counting);
        stateChanges = changesBefore;
        notifications = watcher.notifications - notifiedBefore;
        lost = differences(watcher.known, RemoteBus::properties(program.actions().state()));
    }
    state.counters["calls"] = sent;
    state.counters["answered"] = answered;
    state.counters["refused"] = refused;
    state.counters["state_changes"] = stateChanges;
    state.counters["notifications"] = notifications;
    state.counters["changes_not_told"] = stateChanges - notifications;
    state.counters["changes_per_s"] = runMs > 0 ? 1000.0 * stateChanges / double(runMs) : 0;
    state.counters["last_told_after_last_answer_ms"] = double(tailMs);
    state.counters["last_state_seen"] = lost.isEmpty() ? 1 : 0;
    state.SetLabel(stepping ? "forward/back" : "late-night toggles");
    if (answered != Changes)
        state.SkipWithError("not every call was answered");
    else if (!lost.isEmpty())
        state.SkipWithError(
            ("the watcher lost the last state of: " + lost.join(QStringLiteral(", ")))
                .toStdString()
                .c_str());
}
BENCHMARK(BM_DBusHundredChangesASecondWatched)
    ->ArgName("stepping")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

#include "remote_bench.moc"
