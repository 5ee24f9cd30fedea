/*
 * Checks the panel's D-Bus service and the kirevo-ctl tool by comparing what a remote call does
 * with what a click does. ProgramRun starts a complete program with fresh settings on the
 * process-wide PrivateBus, and seen() turns its visible and audible state into lines of text that
 * two runs can be compared by. The callers are further connections in this same process or child
 * processes, so each call is sent asynchronously and the event loop runs until it is answered.
 * Programs share one service name, so one run has to end before the next can serve. The tests also
 * cover the order of overlapping calls, change signals, introspection, stills, refusals and exit
 * codes.
 */
#include "PrivateBus.h"
#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "speech/FakeSpeech.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "dialogs/MessageBox.h"
#include "faredata/RouteListWindow.h"
#include "options/frmOption.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"
#include "record/BoardStill.h"
#include "remote/DBusNames.h"
#include "remote/RemoteBus.h"
#include "sound/mdlSndAPI.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString Service = QLatin1String(DBusNames::Service);
const QString Path = QLatin1String(DBusNames::Path);
const QString Interface = QLatin1String(DBusNames::Interface);

// Qt keeps connections by name, so repeated calls return the same one. Calls made through it
// therefore come from one sender and keep their order.
QDBusConnection client()
{
    return connection(QStringLiteral("client"));
}

// A call from another program; the event loop runs while it waits.
QDBusMessage callAndWait(const QString &method, const QVariantList &args = {})
{
    // The service lives in this same thread, so a blocking call would stop the event loop that has
    // to answer it.
    QDBusMessage m = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    m.setArguments(args);
    QDBusPendingCall pending = client().asyncCall(m, 60000);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 60000);
    return pending.reply();
}

// What PropertiesChanged told, in order.
class ChangeLog : public QObject
{
    Q_OBJECT
public:
    // The subscription is made on construction, but the daemon handles it later. A test makes one
    // round trip before it relies on hearing a change.
    ChangeLog()
    {
        client().connect(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), this,
            SLOT(changed(QString, QVariantMap, QStringList)));
    }
    QList<QVariantMap> changes;
public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        // The signal names the interface it is about, so changes for another interface on the same
        // object are left out.
        if (interface == Interface)
            changes.append(properties);
    }
};

// Takes a value out of its D-Bus variant wrapper when it has one and returns it unchanged
// otherwise, so the tests need not care in which form it arrived.
QVariant plain(const QVariant &v)
{
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

// One fresh run of the program on the private bus: route 7 of four stops
// with fares, and an announcement list.
class ProgramRun
{
public:
    explicit ProgramRun(const QTemporaryDir &dir)
    {
        // The first use starts the daemon and puts its address into the environment, which has to
        // happen before the program looks for its session bus.
        PrivateBus::instance();
        // Each run gets an empty settings folder, so that a backlight or model chosen in one run
        // cannot show up in the next and blur the comparison.
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()));
        // The boxes shown are kept outside any single run, so those of the previous one are
        // dropped here.
        MessageBox::clearTestState();
        FakeSpeechEngine::install(script);
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(heard)));
        app->setExitHandler([] {});
        app->start();
        frmOption &o = app->options();
        o.Text2[0]->setText(dir.path());
        o.Text2[1]->setText(dir.path());
        for (int i = 0; i < 4; ++i) {
            // An entry without an edit field is passed over. The others get the files 0.wav to
            // 3.wav, which the test class writes.
            if (QLineEdit *sound = o.txtSelectSound[std::size_t(i)])
                sound->setText(dir.filePath(QStringLiteral("%1.wav").arg(i)));
        }
    }

    frmCtl &panel() { return app->panel(); }
    PanelActions &actions() { return app->panel().actions(); }

    // Sends a real mouse press and release to the middle of the button, so a disabled control
    // ignores it just as it would ignore a user.
    static void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Types a route and a section on the keypad without setting them. Keys 0 to 9 are the digits,
    // key 10 comes before the route and key 11 before the section: "7" and "2" click 10, 7, 11, 2.
    void type(const QString &route, const QString &section)
    {
        click(panel().CommandButton1[10]);
        for (QChar c : route)
            click(panel().CommandButton1[std::size_t(c.digitValue())]);
        click(panel().CommandButton1[11]);
        for (QChar c : section)
            click(panel().CommandButton1[std::size_t(c.digitValue())]);
    }
    // Sets route 7 from section 1. The click on the set button is what makes the typed digits take
    // effect.
    void setRoute()
    {
        type(QStringLiteral("7"), QStringLiteral("1"));
        click(panel().Command1[1]);
    }
    QAction *boardAction(const QString &name) { return app->board().findChild<QAction *>(name); }

    // Marks the point from which seen() counts. Pending events are handled first, since a late
    // effect of the preparation would otherwise land in the emptied logs and look like the step's
    // own.
    void watch()
    {
        QCoreApplication::processEvents();
        heard.clear();
        script.log.clear();
        MessageBox::clearTestState();
    }
    // What a user sees and hears of the run from watch() on.
    QStringList seen()
    {
        // Effects that the step left in the event queue have to show before the state is read.
        QCoreApplication::processEvents();
        const PanelState s = actions().state();
        QStringList out {QStringLiteral("route %1-%2 stop %3 %4 cleared %5 late %6 backlight %7 "
                                        "model %8 pages %9")
                             .arg(s.route)
                             .arg(s.section)
                             .arg(s.stop)
                             .arg(s.stopName)
                             .arg(s.cleared)
                             .arg(s.lateNight)
                             .arg(s.backlight)
                             .arg(s.model)
                             .arg(s.pagesOn),
            QStringLiteral("fares ") + s.fares.mid(0, 4).join(QLatin1Char(','))};
        // Texts of boxes are part of the comparison, so a call that opens a box where the click
        // does not, or the other way round, makes the two runs differ.
        for (const MessageBox::Shown &box : MessageBox::shownBoxes())
            out.append(QStringLiteral("box ") + box.text);
        out.append(QStringLiteral("heard ") + heard.join(QLatin1Char(';')));
        out.append(QStringLiteral("spoken ") + FakeSpeechEngine::spoken(script.log).join(';'));
        return out;
    }

    std::unique_ptr<QTemporaryDir> config;
    // The names of played sounds, written by the logging device. Like the script it is declared
    // before the program, so it is destroyed after it and stays valid while the program shuts
    // down.
    QStringList heard;
    FakeSpeechEngine::Script script;
    std::unique_ptr<KirevoApp> app;
};

class RemoteBusTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        // The address stays empty when the daemon could not be started, and no test here can work
        // without it.
        ASSERT_FALSE(PrivateBus::instance().address.isEmpty());
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("7.hy3"), Hy3Bytes::numberedRoute(4));
        // Two announcements, so a test can step forward twice and still have an entry to go back
        // to.
        write(QStringLiteral("7tp.csv"), "a,1,0\nb,0,0\n");
        for (int i = 0; i < 4; ++i)
            write(QStringLiteral("%1.wav").arg(i), "");
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

using Step = std::function<void(ProgramRun &)>;
// Does nothing. It serves as a preparation for a program without a route, and as the control for
// calls with values that no control can produce.
const Step Fresh = [](ProgramRun &) {};
const Step RouteSet = [](ProgramRun &run) { run.setRoute(); };
// A route is set first and the display then cleared, the state in which route setting and stepping
// are refused.
const Step Cleared = [](ProgramRun &run) {
    run.setRoute();
    ProgramRun::click(run.panel().Check1);
};

} // namespace

// Each method does what the click on its control does, on a fresh program
// each; a refusal comes back as an error with the panel's own text, and
// the panel shows its box only where the click shows it.
TEST_F(RemoteBusTest, EachMethodDoesWhatTheClickDoes)
{
    // One comparison: the state to start from, the remote call, and the click that should have the
    // same effect.
    struct Case
    {
        const char *name;
        Step prepare;
        const char *method;
        QVariantList args;
        Step control;
        // Null when the call has to succeed, otherwise the D-Bus error name it must return.
        const char *error = nullptr;
        // Empty when the wording of the refusal is not checked.
        QString message = {};
    } const cases[] = {
        {"route setting",
            [](ProgramRun &run) { run.type(QStringLiteral("7"), QStringLiteral("2")); }, "SetRoute",
            {QStringLiteral("7"), 2},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command1[1]); }},
        {"a route with no file",
            [](ProgramRun &run) { run.type(QStringLiteral("9"), QStringLiteral("1")); }, "SetRoute",
            {QStringLiteral("9"), 1},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command1[1]); },
            DBusNames::ErrorRefused, QStringLiteral("指定した系統のデータがありません...")},
        {"a route while cleared", Cleared, "SetRoute", {QStringLiteral("7"), 2},
            [](ProgramRun &run) {
                // The signal of the route list hands over route and section together, the same two
                // values as the call, without touching the keypad.
                emit run.app->routeList().routeChosen(QStringLiteral("7"), 2);
            },
            DBusNames::ErrorRefused, QStringLiteral("表示消去中は系統を設定できません...")},
        {"data forward", RouteSet, "Forward", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); }},
        {"data back",
            [](ProgramRun &run) {
                // One step forward first, so that going back has somewhere to go.
                run.setRoute();
                ProgramRun::click(run.panel().Command2[1]);
            },
            "Back", {}, [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[0]); }},
        {"data forward before a route", Fresh, "Forward", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); },
            DBusNames::ErrorLocked},
        {"data forward while cleared", Cleared, "Forward", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); },
            DBusNames::ErrorLocked},
        {"announcement forward", RouteSet, "AnnouncementNext", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeNext); }},
        {"announcement back",
            [](ProgramRun &run) {
                // Two steps forward leave the list at its second entry, so going back has an
                // earlier one to announce.
                run.setRoute();
                ProgramRun::click(run.panel().cmdTapeNext);
                ProgramRun::click(run.panel().cmdTapeNext);
            },
            "AnnouncementBack", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeBack); }},
        {"announcement stop", RouteSet, "AnnouncementStop", {},
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeStop); }},
        {"late-night fare", RouteSet, "SetLateNight", {true},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check2); }},
        {"display clear", RouteSet, "SetCleared", {true},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check1); }},
        {"display clear undone", Cleared, "SetCleared", {false},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check1); }},
        {"backlight ON2", RouteSet, "SetBacklight", {2},
            [](ProgramRun &run) { ProgramRun::click(run.panel().Option4[2]); }},
        {"board model", RouteSet, "SetBoardModel", {QStringLiteral("led40")},
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actModel_led40"))->trigger(); }},
        {"pages", RouteSet, "SetPagesOn", {true},
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actPages"))->trigger(); }},
        {"a backlight no control has", RouteSet, "SetBacklight", {5}, Fresh,
            DBusNames::ErrorInvalid},
        {"a model there is not", RouteSet, "SetBoardModel", {QStringLiteral("led99")}, Fresh,
            DBusNames::ErrorInvalid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The run by bus is prepared in the same way as the run by click, including digits typed
        // on the keypad, so any difference at the end comes from the step alone.
        ProgramRun byBus(dir);
        c.prepare(byBus);
        byBus.watch();
        // Kept to show below that a successful call really changed something; two runs that both
        // did nothing would be equal as well.
        const QStringList before = byBus.seen();
        const QDBusMessage reply = callAndWait(QLatin1String(c.method), c.args);
        const QStringList through = byBus.seen();
        // The first program has to give up the service name before the second one starts and asks
        // for it.
        byBus.app.reset();

        ProgramRun byClick(dir);
        c.prepare(byClick);
        byClick.watch();
        c.control(byClick);
        const QStringList clicked = byClick.seen();
        byClick.app.reset();

        // Refused calls are compared too: whatever the click leaves on the panel, the refused call
        // must leave the same.
        EXPECT_EQ(through, clicked);
        if (c.error) {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), QLatin1String(c.error)) << reply.errorMessage().toStdString();
            if (!c.message.isEmpty()) {
                // The box's text, then its detail on a line of its own.
                EXPECT_EQ(reply.errorMessage().section(QLatin1Char('\n'), 0, 0), c.message);
            }
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << reply.errorMessage().toStdString();
            // An action that should act and left the run as it was is no proof.
            if (QLatin1String(c.method) != QLatin1String("AnnouncementStop")) {
                // AnnouncementStop is let off, since stopping straight after a route setting need
                // not alter anything that seen() lists.
                EXPECT_NE(through, before);
            }
        }
    }
}

// A call made while the route setting's lamp test runs waits its turn: it
// is answered after the route is set, and runs on the route, while a
// property read in the meantime is answered at once.
TEST_F(RemoteBusTest, ACallDuringTheRouteSettingWaitsItsTurn)
{
    ProgramRun run(dir);
    run.watch();
    std::unique_ptr<QDBusPendingCall> forward;
    // Starts as true, the failing value, so the test cannot pass unless the handler below has run
    // and found the call still waiting.
    bool forwardDoneDuringLampTest = true;
    int stopReadDuring = -1;
    // Stands in for the program's sleeps, which gives the test a place to act in the middle of the
    // route setting without real waiting.
    SystemClock::setSleepHandler([&](int ms) {
        sleeps.append(ms);
        // Only the first 3000 ms sleep is used. The handler runs the event loop itself, so the
        // check on forward also stops it from sending the call a second time.
        if (ms != 3000 || forward)
            return;
        forward = std::make_unique<QDBusPendingCall>(client().asyncCall(
            QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Forward"))));
        // Calls from one program are handled in order: once the read behind
        // it has its answer, the forward has reached the panel.
        QDBusMessage get = QDBusMessage::createMethodCall(
            Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << Interface << QStringLiteral("Stop");
        QDBusPendingCall read = client().asyncCall(get);
        (void)QTest::qWaitFor([&] { return read.isFinished(); }, 10000);
        // The answer to Get is a variant, so the number is unwrapped first. It shows what the
        // panel said while the route was still being set.
        stopReadDuring = plain(read.reply().arguments().value(0)).toInt();
        // Gives a forward that wrongly ran at once the chance to deliver its answer before it is
        // judged.
        QCoreApplication::processEvents();
        forwardDoneDuringLampTest = forward->isFinished();
    });
    // The sleep handler runs inside this call. When it returns, the route is set and the waiting
    // forward can have its turn.
    const QDBusMessage route = callAndWait(QStringLiteral("SetRoute"), {QStringLiteral("7"), 1});
    ASSERT_TRUE(forward);
    (void)QTest::qWaitFor([&] { return forward->isFinished(); }, 10000);
    EXPECT_EQ(route.type(), QDBusMessage::ReplyMessage) << route.errorMessage().toStdString();
    EXPECT_FALSE(forwardDoneDuringLampTest);
    // No stop is shown yet at that moment, so the property was answered from the state before the
    // route.
    EXPECT_EQ(stopReadDuring, 0);
    EXPECT_FALSE(forward->isError()) << forward->error().message().toStdString();
    // Setting the route leads to stop 1 and the delayed forward to stop 2. Had the forward run
    // early, it would have been refused for want of a route.
    EXPECT_EQ(run.actions().state().stop, 2);
}

// One PropertiesChanged per step, naming what changed; none for a step
// that changed nothing.
TEST_F(RemoteBusTest, OnePropertiesChangedPerStep)
{
    ProgramRun run(dir);
    run.watch();
    ChangeLog log;
    // A round trip, so that the watch is in force before the first step.
    callAndWait(QStringLiteral("SetBacklight"), {0});
    QTest::qWait(200);
    ASSERT_TRUE(log.changes.isEmpty());

    // The panel tells of a change once its handlers have all run, which
    // may be after the answer: what came is read a while after it.
    const auto settle = [&] {
        (void)QTest::qWaitFor([&] { return !log.changes.isEmpty(); }, 2000);
        QTest::qWait(200);
    };
    // Clears the log, makes the call and returns a copy of what was heard, so each result holds
    // the signals of one step only.
    const auto step = [&](const char *method, const QVariantList &args) {
        log.changes.clear();
        const QDBusMessage reply = callAndWait(QLatin1String(method), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method;
        settle();
        return log.changes;
    };
    QList<QVariantMap> changes = step("SetRoute", {QStringLiteral("7"), 1});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(plain(changes[0].value(QStringLiteral("Route"))).toString(), QStringLiteral("7"));
    EXPECT_EQ(plain(changes[0].value(QStringLiteral("Stop"))).toInt(), 1);

    changes = step("Forward", {});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(plain(changes[0].value(QStringLiteral("Stop"))).toInt(), 2);
    EXPECT_EQ(plain(changes[0].value(QStringLiteral("StopName"))).toString(),
        QStringLiteral("停留所2"));
    // The route stayed the same in this step, and a signal names only what changed.
    EXPECT_FALSE(changes[0].contains(QStringLiteral("Route")));

    // A click tells other programs too.
    log.changes.clear();
    ProgramRun::click(run.panel().Option4[1]);
    settle();
    ASSERT_EQ(log.changes.size(), 1);
    EXPECT_EQ(plain(log.changes[0].value(QStringLiteral("Backlight"))).toInt(), 1);

    // The click above already put the backlight at 1, so asking for 1 again succeeds and sends
    // nothing.
    EXPECT_TRUE(step("SetBacklight", {1}).isEmpty());
}

// The introspection describes every method and property, and GetAll
// holds the state the panel shows.
TEST_F(RemoteBusTest, IntrospectionDescribesEveryMember)
{
    ProgramRun run(dir);
    // The step is used directly here, as a plain function that sets route 7.
    RouteSet(run);
    QDBusMessage m = QDBusMessage::createMethodCall(Service, Path,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // Asked without blocking: the program answers on this very thread.
    QDBusPendingCall introspected = client().asyncCall(m);
    (void)QTest::qWaitFor([&] { return introspected.isFinished(); }, 10000);
    // An error reply has no arguments. value(0) then gives an empty text, and the assertion below
    // fails cleanly instead of reading past the list.
    const QString xml = introspected.reply().arguments().value(0).toString();
    ASSERT_TRUE(xml.contains(QStringLiteral("<interface name=\"io.github.kirevovoz4.Panel\">")))
        << xml.toStdString();
    for (const char *method : {"SetRoute", "Forward", "Back", "AnnouncementNext",
             "AnnouncementBack", "AnnouncementStop", "SetLateNight", "SetCleared", "SetBacklight",
             "SetBoardModel", "SetPagesOn", "StartRecording", "StopRecording", "SaveStill"}) {
        // The XML is searched for the complete opening tag, so Forward cannot be satisfied by a
        // longer name that starts alike.
        EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\">").arg(QLatin1String(method))))
            << method;
    }
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << Interface;
    QDBusPendingCall got = client().asyncCall(getAll);
    (void)QTest::qWaitFor([&] { return got.isFinished(); }, 10000);
    const QVariantMap all = qdbus_cast<QVariantMap>(got.reply().arguments().value(0));
    const PanelState s = run.actions().state();
    // The number of properties is fixed here on purpose: adding or removing one must be followed
    // in this test.
    EXPECT_EQ(all.size(), 16);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // The tag is left open after the name because its type and access attributes follow in the
        // same element.
        EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"%1\"").arg(it.key())))
            << it.key().toStdString();
    }
    // Read from the running panel and not written out as constants, so the bus is compared with
    // what the panel itself holds.
    EXPECT_EQ(plain(all.value(QStringLiteral("StopName"))).toString(), s.stopName);
    EXPECT_EQ(plain(all.value(QStringLiteral("Fares"))).toStringList(), s.fares);
    EXPECT_EQ(plain(all.value(QStringLiteral("RouteSet"))).toBool(), true);
}

// A still is saved whole to the path the caller names, as the board shows
// it; a relative path and a folder that is not there are refused with the
// reason, and no box opens, since no one at the panel asked.
TEST_F(RemoteBusTest, SaveStillWritesTheBoardToTheGivenPath)
{
    ProgramRun run(dir);
    RouteSet(run);
    run.watch();
    const QString path = dir.filePath(QStringLiteral("board.png"));
    const QDBusMessage saved = callAndWait(QStringLiteral("SaveStill"), {path});
    ASSERT_EQ(saved.type(), QDBusMessage::ReplyMessage) << saved.errorMessage().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must match, byte for byte, a picture rendered here at scale 1, which proves both
    // that it is whole and that it shows the board's present state.
    EXPECT_EQ(file.readAll(), BoardStill::png(BoardFrame::render(run.app->board(), 1)));

    // Two refusals: a name without a folder, and an absolute path into a folder that does not
    // exist.
    for (const QString &bad : {QStringLiteral("board.png"), dir.filePath(QStringLiteral("no/b.png"))}) {
        const QDBusMessage refused = callAndWait(QStringLiteral("SaveStill"), {bad});
        EXPECT_EQ(refused.errorName(), QLatin1String(DBusNames::ErrorRefused)) << bad.toStdString();
        // The refusal repeats the path exactly as the caller gave it, ahead of the reason.
        EXPECT_TRUE(refused.errorMessage().startsWith(QStringLiteral("画像を保存できません：") + bad))
            << refused.errorMessage().toStdString();
    }
    // A relative name would end up in the working directory of this process, so that is where a
    // stray file is looked for.
    EXPECT_FALSE(QFile::exists(QStringLiteral("board.png")));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
}

// A second program finds the name taken: it serves nothing, and the name
// stays with the first.
TEST_F(RemoteBusTest, ASecondProgramServesNothing)
{
    ProgramRun first(dir);
    // Under a name of its own Qt opens a new connection, which the daemon sees as another program.
    QDBusConnection second
        = QDBusConnection::connectToBus(PrivateBus::instance().address, QStringLiteral("second"));
    QString refusal;
    // Starting returns null when the name is taken and puts the reason, with the service name in
    // it, into the last argument.
    EXPECT_EQ(RemoteBus::start(first.actions(), second, &refusal), nullptr);
    EXPECT_TRUE(refusal.contains(Service)) << refusal.toStdString();
    // Addressed by the connection's unique name. The service name would lead to the first program
    // and prove nothing about the second.
    QDBusMessage m = QDBusMessage::createMethodCall(
        second.baseService(), Path, Interface, QStringLiteral("Forward"));
    QDBusPendingCall unregistered = client().asyncCall(m);
    (void)QTest::qWaitFor([&] { return unregistered.isFinished(); }, 10000);
    EXPECT_TRUE(unregistered.isError());
    // A panel without a route answers Forward with this very error. Getting it would mean that an
    // object is served on the second connection after all.
    EXPECT_NE(unregistered.error().name(), QLatin1String(DBusNames::ErrorLocked));
    // The first program took the name on this process's session bus connection, so that connection
    // must still be the owner.
    EXPECT_EQ(client().interface()->serviceOwner(Service).value(),
        QDBusConnection::sessionBus().baseService());
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

namespace {

// The result of one tool run. The exit code starts at -1, which differs from the codes 0, 1 and 2
// that the tests expect.
struct Ran
{
    int exitCode = -1;
    QString out;
    QString err;
};

// kirevo-ctl run as a user would, while the program's event loop runs.
Ran ctl(const QStringList &args)
{
    // The child inherits the environment in which PrivateBus put its address, so the tool finds
    // the test's program without an option. Waiting in the event loop lets that program answer.
    QProcess p;
    p.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-ctl"), args);
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// kirevo-ctl against a running program: its commands act, its refusals
// are one line with the panel's text and exit 1, its state is the panel's.
TEST_F(RemoteBusTest, KirevoCtlWorksTheRunningProgram)
{
    ProgramRun run(dir);
    Ran r = ctl({QStringLiteral("route"), QStringLiteral("7"), QStringLiteral("--section"),
        QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The state is read from the panel itself after each command, since exit code 0 only says that
    // the tool was content.
    EXPECT_EQ(run.actions().state().section, 2);
    r = ctl({QStringLiteral("back")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(run.actions().state().stop, 1);
    r = ctl({QStringLiteral("backlight"), QStringLiteral("on1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(run.actions().state().backlight, 1);
    r = ctl({QStringLiteral("clear"), QStringLiteral("on")});
    EXPECT_EQ(run.actions().state().cleared, true);

    // The display was cleared by the command before, so setting a route is refused now. The
    // section is left out here, which the tool accepts.
    r = ctl({QStringLiteral("route"), QStringLiteral("7")});
    EXPECT_EQ(r.exitCode, 1);
    // The whole error output is compared, so a second line or an extra detail fails the test.
    EXPECT_EQ(r.err.toStdString(), "kirevo-ctl: SetRoute: 表示消去中は系統を設定できません...\n");

    r = ctl({QStringLiteral("state"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0);
    const QJsonObject state = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(state.value(QStringLiteral("Route")).toString(), QStringLiteral("7"));
    EXPECT_EQ(state.value(QStringLiteral("Cleared")).toBool(), true);
    EXPECT_EQ(state.value(QStringLiteral("Backlight")).toInt(), 1);
    r = ctl({QStringLiteral("state")});
    // The plain form has one Name=value per line. The line breaks on both sides keep Stop=1 from
    // matching Stop=10 or another property that ends in Stop.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nStop=1\n"))) << r.out.toStdString();

    // Four kinds of wrong usage: a missing word, an unknown value, a section that is no number and
    // an unknown command. They exit with 2 and the usage text, apart from the 1 of a refusal by
    // the program.
    for (const QStringList &wrong : {QStringList {QStringLiteral("announce")},
             QStringList {QStringLiteral("backlight"), QStringLiteral("on3")},
             QStringList {QStringLiteral("route"), QStringLiteral("7"), QStringLiteral("--section"),
                 QStringLiteral("x")},
             QStringList {QStringLiteral("fly")}}) {
        r = ctl(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage"))) << r.err.toStdString();
    }
}

// watch prints one line for each change, the last state included.
TEST_F(RemoteBusTest, KirevoCtlWatchPrintsOneLinePerChange)
{
    ProgramRun run(dir);
    RouteSet(run);
    QProcess watch;
    watch.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-ctl"), {QStringLiteral("watch")});
    ASSERT_TRUE(watch.waitForStarted());
    // The watch is in force once its match rule is on the bus; a change
    // before then is missed, so the test waits for the first line it sees.
    QString out;
    (void)QTest::qWaitFor([&] {
        // ON1 and back again makes two changes in each round and leaves the backlight where it
        // was, so it can be repeated until the watch prints something.
        ProgramRun::click(run.panel().Option4[1]);
        ProgramRun::click(run.panel().Option4[0]);
        out += QString::fromUtf8(watch.readAllStandardOutput());
        return !out.isEmpty();
    }, 20000);
    ASSERT_FALSE(out.isEmpty());
    // Lines from the last round may still be on their way. They are given time to arrive and then
    // thrown away, so the count below starts clean.
    QTest::qWait(100);
    out.clear();
    watch.readAllStandardOutput();
    // Two clicks for two lines: data forward moves to stop 2, then the late-night fare is switched
    // on.
    ProgramRun::click(run.panel().Command2[1]);
    ProgramRun::click(run.panel().Check2);
    (void)QTest::qWaitFor([&] {
        out += QString::fromUtf8(watch.readAllStandardOutput());
        return out.count(QLatin1Char('\n')) >= 2;
    }, 20000);
    // The wait ends at the second line, so a surplus third one gets a moment to appear before the
    // lines are counted.
    QTest::qWait(100);
    out += QString::fromUtf8(watch.readAllStandardOutput());
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    // Other properties may change along with the stop and share its line, so only this part is
    // required. The next line is compared whole, because the late-night switch changes nothing
    // else.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Stop=2 StopName=停留所2"))) << out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("LateNight=true"));
    // The program ends: so does the watch.
    run.app.reset();
    EXPECT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0);
}

// With no program on the bus, every command says so in one line and exits 1.
TEST_F(RemoteBusTest, KirevoCtlWithNoProgramSaysSo)
{
    // Makes sure that the bus is up, so the tool fails because no program is there and not because
    // it finds no bus.
    PrivateBus::instance();
    // A command that acts, one that reads and one that would otherwise keep running: they have to
    // end in the same way.
    for (const QStringList &args : {QStringList {QStringLiteral("forward")},
             QStringList {QStringLiteral("state")}, QStringList {QStringLiteral("watch")}}) {
        const Ran r = ctl(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.toStdString(),
            "kirevo-ctl: io.github.kirevovoz4.KirevoVoz4: KirevoVoz4 が動いていません (no "
            "KirevoVoz4 is running)\n");
        // The message goes to the error output only, so a script that reads the tool's output gets
        // nothing it could take for a state.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

#include "RemoteBus_test.moc"
