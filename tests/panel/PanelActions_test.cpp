/*
 * Holds the programmatic interface of the panel to the behaviour of its buttons and menus. A
 * `ProgramRun` starts a whole program on prepared route files; a test brings it to a starting
 * point, calls `watch` to forget what that caused, acts, and takes an `Outcome` of state, sounds,
 * speech, boxes, keypad labels and notices. Running the same step once through `PanelActions` and
 * once through the control must give equal outcomes. Two further tests cover actions that arrive
 * during a route setting and a route chosen while the display is cleared. The runs share
 * process-wide state, so one program is closed before the next is started.
 */
#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "speech/FakeSpeech.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "faredata/RouteListWindow.h"
#include "options/frmOption.h"
#include "panel/BoardModelControl.h"
#include "panel/LongRouteNotice.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "sound/mdlSndAPI.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Used for failure messages alone. Fares are cut to the first eight, so two states that differ in
// a later fare print the same here although they compare unequal.
std::ostream &operator<<(std::ostream &os, const PanelState &s)
{
    return os << "route " << s.route.toStdString() << "-" << s.section << ", stop " << s.stop << "/"
              << s.stopCount << " " << s.stopName.toStdString() << ", fares "
              << s.fares.mid(0, 8).join(QLatin1Char(',')).toStdString() << ", page " << s.page
              << "/" << s.pageCount << ", model " << s.model.toStdString() << ", pages "
              << s.pagesOn << ", set " << s.routeSet << ", late " << s.lateNight << ", cleared "
              << s.cleared << ", backlight " << s.backlight << ", announcements " << s.announcements
              << ", recording " << s.recording << ", fare display " << s.fareDisplay.toStdString()
              << " " << s.fareRows.toStdString() << ", four digits " << s.fourDigits;
}

// Everything an action can change that a user sees or hears.
struct Outcome
{
    // `heard` is the play log of the sound device, `boxes` the texts of message boxes, `keypad`
    // the panel's label texts, and `notices` the number of `stateChanged` signals since `watch`.
    PanelState state;
    QStringList heard;
    QStringList spoken;
    QStringList boxes;
    QStringList keypad;
    int notices = 0;
    // Compares member by member, so a member added to this struct joins the comparison by itself.
    // It also needs a place in the printer below, or a mismatch in it will not show in the failure
    // text.
    bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << o.state << "; heard " << o.heard.join(QLatin1Char(';')).toStdString()
              << "; spoken " << o.spoken.join(QLatin1Char(';')).toStdString() << "; boxes "
              << o.boxes.join(QLatin1Char(';')).toStdString() << "; keypad "
              << o.keypad.join(QLatin1Char('|')).toStdString() << "; notices " << o.notices;
}

// One fresh run of the program: route 7 of four stops with fares, and an
// announcement list whose first entry moves the fares on.
class ProgramRun
{
public:
    // The order matters: the settings directory, the message box state and the speech engine have
    // to be in place before `KirevoApp` is built and started, because the program may use them
    // from its first moment.
    explicit ProgramRun(const QTemporaryDir &dir)
    {
        // A board model chosen in one run must not be the next run's start.
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()));
        // Shown boxes are kept in static state, so without this the boxes of the run before would
        // be counted in this one.
        MessageBox::clearTestState();
        FakeSpeechEngine::install(script);
        // The device logs into `heard`, which is how sounds can be compared without being played.
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(heard)));
        app->setExitHandler([] {});
        app->start();
        frmOption &o = app->options();
        o.Text2[0]->setText(dir.path());
        o.Text2[1]->setText(dir.path());
        for (int i = 0; i < 4; ++i) {
            // An entry of the array may be null, hence the check before the path is set.
            if (QLineEdit *sound = o.txtSelectSound[std::size_t(i)])
                sound->setText(dir.filePath(QStringLiteral("%1.wav").arg(i)));
        }
    }

    frmCtl &panel() { return app->panel(); }
    PanelActions &actions() { return app->panel().actions(); }

    static void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Button 10 comes before the route digits and button 11 before the section digits; buttons 0
    // to 9 are the digits themselves. Route "7" with section "1" is therefore the clicks 10, 7,
    // 11, 1. Nothing is set yet: that takes the click on `Command1[1]`.
    void type(const QString &route, const QString &section)
    {
        click(panel().CommandButton1[10]);
        for (QChar c : route)
            click(panel().CommandButton1[std::size_t(c.digitValue())]);
        click(panel().CommandButton1[11]);
        for (QChar c : section)
            click(panel().CommandButton1[std::size_t(c.digitValue())]);
    }

    void setRoute()
    {
        type(QStringLiteral("7"), QStringLiteral("1"));
        click(panel().Command1[1]);
    }

    // `findChild` returns null for an unknown name and the callers trigger the result directly, so
    // the name must match the action's object name exactly.
    QAction *boardAction(const QString &name) { return app->board().findChild<QAction *>(name); }

    // What the run shows from here on: the sounds and boxes of the
    // preparation are forgotten.
    void watch()
    {
        // Signals still queued from the preparation are delivered first; otherwise they would
        // arrive after the clearing and be counted as effects of the tested step.
        QCoreApplication::processEvents();
        heard.clear();
        script.log.clear();
        MessageBox::clearTestState();
        // A new spy starts its count at zero. It also has to exist before `outcome`, which reads
        // it without a check.
        spy = std::make_unique<QSignalSpy>(&actions(), &PanelActions::stateChanged);
    }

    // Can be taken more than once: it clears nothing, so a second call still includes what the
    // first one saw since `watch`. It needs the program alive and must come before `app.reset()`.
    Outcome outcome()
    {
        // Work and notices left in the event queue run now, so the state and the counts below
        // include them.
        QCoreApplication::processEvents();
        Outcome o;
        o.state = actions().state();
        o.heard = heard;
        o.spoken = FakeSpeechEngine::spoken(script.log);
        for (const MessageBox::Shown &box : MessageBox::shownBoxes())
            o.boxes.append(box.text);
        for (QLabel *label : panel().Label2)
            o.keypad.append(label->text());
        o.notices = int(spy->count());
        return o;
    }

    // Members are destroyed in reverse order, so the program goes before the log, the speech
    // script and the settings directory it uses. Keep `app` declared after those three.
    std::unique_ptr<QTemporaryDir> config;
    QStringList heard;
    FakeSpeechEngine::Script script;
    std::unique_ptr<KirevoApp> app;
    std::unique_ptr<QSignalSpy> spy;
};

class PanelActionsTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The file name carries the route number typed on the keypad, and the `tp.csv` file beside
        // it is that route's announcement list. Route 9 is left without a file on purpose, for the
        // refusal in the table below.
        write(QStringLiteral("7.hy3"), Hy3Bytes::numberedRoute(4));
        write(QStringLiteral("7tp.csv"), "a,1,0\nb,0,0\n");
        // Route 7 has IC fares beside its cash fares, so that a second fare
        // shows; route 8 has fares above three digits, which the notice tells of.
        write(QStringLiteral("7.ic.hy3"), Hy3Bytes::numberedRoute(4));
        write(QStringLiteral("8.hy3"), Hy3Bytes::numberedRoute(12));
        write(QStringLiteral("8tp.csv"), "a,1,0\nb,0,0\n");
        // The sound files are empty: the log device takes the place of real playback, so the paths
        // are what counts.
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
using Call = std::function<void(PanelActions &, PanelActions::Reply)>;

const Step Fresh = [](ProgramRun &) {};
const Step RouteSet = [](ProgramRun &run) { run.setRoute(); };
// The order is needed: the fare display is switched on a route already set, and route 7 is the one
// that has IC fares to show beside the cash fares.
const Step CashIc = [](ProgramRun &run) {
    run.setRoute();
    run.boardAction(QStringLiteral("actFares_cash-ic"))->trigger();
};
// Route 8 has fares above three digits, so setting it makes the long-route notice open, which the
// last case of the table clicks.
const Step LongFares = [](ProgramRun &run) {
    run.type(QStringLiteral("8"), QStringLiteral("1"));
    ProgramRun::click(run.panel().Command1[1]);
};
// The route has to be set first, since the clear is refused before a route, as one of the cases
// below shows.
const Step Cleared = [](ProgramRun &run) {
    run.setRoute();
    ProgramRun::click(run.panel().Check1);
};

} // namespace

// Each action through the interface does what the click on its control
// does, on a fresh program each: the board, the panel, the sounds, the
// speech, the boxes, and one notice of the change (none where nothing
// changed). A refusal hands back the text of the box the panel showed.
TEST_F(PanelActionsTest, EachActionDoesWhatTheClickOnItsControlDoes)
{
    struct Case
    {
        // `prepare` runs in both programs, `call` in one and `control` in the other. Where the
        // keypad is involved, `prepare` types the same route and section that `call` passes, so
        // that the label texts match as well.
        const char *name;
        Step prepare;
        Call call;
        Step control;
        // Independent of `refused`. A route with no file is refused and still changes the state,
        // while a forward step at the last stop is accepted and changes nothing.
        bool changes;
        // The refusal's text, when the action is refused with a box.
        QString refusal = {};
        // Kept apart from `refusal` because some actions are refused without a box, and then the
        // message must be empty.
        bool refused = false;
    } const cases[] = {
        {"route setting",
            [](ProgramRun &run) { run.type(QStringLiteral("7"), QStringLiteral("2")); },
            [](PanelActions &a, auto reply) { a.setRoute(QStringLiteral("7"), 2, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command1[1]); }, true},
        {"a route with no file",
            [](ProgramRun &run) { run.type(QStringLiteral("9"), QStringLiteral("1")); },
            [](PanelActions &a, auto reply) { a.setRoute(QStringLiteral("9"), 1, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command1[1]); }, true,
            QStringLiteral("指定した系統のデータがありません..."), true},
        {"a section past the route",
            [](ProgramRun &run) { run.type(QStringLiteral("7"), QStringLiteral("9")); },
            [](PanelActions &a, auto reply) { a.setRoute(QStringLiteral("7"), 9, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command1[1]); }, true,
            QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  "
                           "解決法：正しい区間を入力して下さい."),
            true},
        {"data forward", RouteSet, [](PanelActions &a, auto reply) { a.forward(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); }, true},
        {"data back",
            [](ProgramRun &run) {
                // One step forward gives the step back somewhere to go; from stop 2 it returns to
                // stop 1.
                run.setRoute();
                ProgramRun::click(run.panel().Command2[1]);
            },
            [](PanelActions &a, auto reply) { a.back(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[0]); }, true},
        {"data forward before a route", Fresh,
            [](PanelActions &a, auto reply) { a.forward(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); }, false, {}, true},
        {"data forward at the last stop",
            [](ProgramRun &run) {
                // Three steps from stop 1 reach stop 4, the last of route 7, so the tested step
                // has nowhere to go.
                run.setRoute();
                for (int i = 0; i < 3; ++i)
                    ProgramRun::click(run.panel().Command2[1]);
            },
            [](PanelActions &a, auto reply) { a.forward(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); }, false},
        {"announcement forward", RouteSet,
            [](PanelActions &a, auto reply) { a.announcementNext(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeNext); }, true},
        {"announcement back",
            [](ProgramRun &run) {
                // Moves two entries on, so that there is an earlier announcement to return to.
                run.setRoute();
                ProgramRun::click(run.panel().cmdTapeNext);
                ProgramRun::click(run.panel().cmdTapeNext);
            },
            [](PanelActions &a, auto reply) { a.announcementBack(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeBack); }, true},
        {"announcement stop", RouteSet,
            [](PanelActions &a, auto reply) { a.announcementStop(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().cmdTapeStop); }, false},
        {"late-night fare", RouteSet,
            [](PanelActions &a, auto reply) { a.setLateNight(true, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check2); }, true},
        {"late-night fare while cleared", Cleared,
            [](PanelActions &a, auto reply) { a.setLateNight(true, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check2); }, false, {}, true},
        {"display clear", RouteSet, [](PanelActions &a, auto reply) { a.setCleared(true, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check1); }, true},
        {"display clear undone", Cleared,
            [](PanelActions &a, auto reply) { a.setCleared(false, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check1); }, true},
        {"display clear before a route", Fresh,
            [](PanelActions &a, auto reply) { a.setCleared(true, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Check1); }, false, {}, true},
        {"data forward while cleared", Cleared,
            [](PanelActions &a, auto reply) { a.forward(reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Command2[1]); }, false, {}, true},
        {"backlight ON1", RouteSet, [](PanelActions &a, auto reply) { a.setBacklight(1, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Option4[1]); }, true},
        {"backlight OFF while OFF", Fresh,
            [](PanelActions &a, auto reply) { a.setBacklight(0, reply); },
            [](ProgramRun &run) { ProgramRun::click(run.panel().Option4[0]); }, false},
        {"board model", RouteSet,
            [](PanelActions &a, auto reply) { a.setBoardModel(QStringLiteral("led40"), reply); },
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actModel_led40"))->trigger(); },
            true},
        {"pages", RouteSet, [](PanelActions &a, auto reply) { a.setPagesOn(true, reply); },
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actPages"))->trigger(); }, true},
        {"fare display", RouteSet,
            [](PanelActions &a, auto reply) { a.setFareDisplay(QStringLiteral("cash-ic"), reply); },
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actFares_cash-ic"))->trigger(); },
            true},
        {"fare display back to cash", CashIc,
            [](PanelActions &a, auto reply) { a.setFareDisplay(QStringLiteral("cash"), reply); },
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actFares_cash"))->trigger(); },
            true},
        {"an unknown fare display", RouteSet,
            [](PanelActions &a, auto reply) { a.setFareDisplay(QStringLiteral("ic"), reply); },
            [](ProgramRun &) {}, false, {}, true},
        {"fare rows", CashIc,
            [](PanelActions &a, auto reply) { a.setFareRows(QStringLiteral("turns"), reply); },
            [](ProgramRun &run) {
                run.boardAction(QStringLiteral("actFareRows_turns"))->trigger();
            },
            true},
        {"fare rows while cash alone", RouteSet,
            [](PanelActions &a, auto reply) { a.setFareRows(QStringLiteral("turns"), reply); },
            [](ProgramRun &run) {
                // The menu action is triggered here too, although nothing may come of it: with
                // cash alone there is no second fare to arrange.
                run.boardAction(QStringLiteral("actFareRows_turns"))->trigger();
            },
            false, {}, true},
        {"an unknown fare rows", CashIc,
            [](PanelActions &a, auto reply) { a.setFareRows(QStringLiteral("three"), reply); },
            [](ProgramRun &) {}, false, {}, true},
        {"four digits", RouteSet, [](PanelActions &a, auto reply) { a.setFourDigits(true, reply); },
            [](ProgramRun &run) { run.boardAction(QStringLiteral("actFourDigits"))->trigger(); },
            true},
        {"four digits from the notice", LongFares,
            [](PanelActions &a, auto reply) { a.setFourDigits(true, reply); },
            [](ProgramRun &run) {
                // The notice is looked up at click time, as it exists only after the long route is
                // set. A failed `ASSERT_TRUE` leaves this lambda before the pointer is used, and
                // the comparison in the loop still runs.
                LongRouteNotice *notice = run.panel().boardModels().notice();
                ASSERT_TRUE(notice && notice->cmdFourDigits->isVisible());
                ProgramRun::click(notice->cmdFourDigits);
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for the interface and another for the click, so neither case nor path
        // inherits state from the one before.
        ProgramRun byInterface(dir);
        c.prepare(byInterface);
        byInterface.watch();
        int replies = 0;
        PanelActions::Result result;
        // The reply may come within the call or later from the event loop, so the counter and the
        // result are captured by reference and judged after `outcome` has processed the events.
        c.call(byInterface.actions(), [&](const PanelActions::Result &r) {
            ++replies;
            result = r;
        });
        const Outcome through = byInterface.outcome();
        // Closes the first program before the second replaces the settings path, the box state and
        // the speech engine that both would share.
        byInterface.app.reset();

        ProgramRun byClick(dir);
        c.prepare(byClick);
        byClick.watch();
        // The state before the click, which decides whether the step changed anything. Equality of
        // the two runs alone would also hold if both did nothing.
        const Outcome before = byClick.outcome();
        c.control(byClick);
        const Outcome clicked = byClick.outcome();
        byClick.app.reset();

        EXPECT_EQ(through, clicked);
        EXPECT_EQ(clicked.state != before.state, c.changes) << before;
        // One change is told once, however many parts of the state it touches; an action without
        // effect stays silent.
        EXPECT_EQ(through.notices, c.changes ? 1 : 0);
        // Catches both a reply that never comes and one that comes twice.
        EXPECT_EQ(replies, 1);
        EXPECT_EQ(result.done, !c.refused);
        EXPECT_EQ(result.message, c.refusal);
        // A refusal with a text must have shown exactly one box, with the same text the caller
        // received.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(through.boxes, QStringList {c.refusal});
        }
    }
}

// An action asked for while the route setting's lamp test runs waits its
// turn and runs after it, as a click then does; so does the notice.
TEST_F(PanelActionsTest, AnActionDuringTheRouteSettingWaitsItsTurn)
{
    ProgramRun run(dir);
    run.watch();
    QStringList order;
    bool asked = false;
    // The handler runs inside the program's own wait, which lets the test ask for actions while
    // the route setting is still under way.
    SystemClock::setSleepHandler([&](int ms) {
        sleeps.append(ms);
        // 3000 ms is the wait of the lamp test. The `asked` flag keeps a second wait of that
        // length from queueing the actions again.
        if (ms != 3000 || asked)
            return;
        asked = true;
        // If this ran at once it would be refused, as a forward step before a route is, and the
        // list would read "refused".
        run.actions().forward([&](const PanelActions::Result &r) {
            order.append(r.done ? QStringLiteral("forward") : QStringLiteral("refused"));
        });
        run.actions().setBacklight(
            2, [&](const PanelActions::Result &) { order.append(QStringLiteral("backlight")); });
        // Written after both requests, so its place at the head of the list shows that neither was
        // carried out within its call. The number is the count of notices so far, expected to be
        // 0.
        order.append(QStringLiteral("asked %1").arg(run.spy->count()));
    });
    run.actions().setRoute(QStringLiteral("7"), 1,
        [&](const PanelActions::Result &r) { order.append(r.done ? "route" : "route refused"); });
    const Outcome o = run.outcome();
    ASSERT_TRUE(asked);
    // The route setting replies before the waiting actions, and those keep the order in which they
    // were asked for.
    EXPECT_EQ(order.join(QLatin1Char(',')).toStdString(), "asked 0,route,forward,backlight");
    // The setting starts at stop 1 and the waiting step moves it to 2; a step lost or run too
    // early would leave 1.
    EXPECT_EQ(o.state.stop, 2);
    EXPECT_EQ(o.state.backlight, 2);
    EXPECT_EQ(o.state.stopName.toStdString(), "停留所2");
    // The route setting and the two actions that waited behind it: one notice.
    EXPECT_EQ(o.notices, 1);
}

// A route chosen while the display is cleared is refused with the box the
// route list's choice shows, and its text comes back to the caller.
TEST_F(PanelActionsTest, ARouteWhileClearedIsRefusedWithThePanelsText)
{
    const QString text = QStringLiteral("表示消去中は系統を設定できません...");
    ProgramRun byList(dir);
    Cleared(byList);
    byList.watch();
    // Emits the route list's signal directly, which takes the same path as a choice in that window
    // without opening it.
    emit byList.app->routeList().routeChosen(QStringLiteral("7"), 2);
    const Outcome listed = byList.outcome();
    byList.app.reset();

    ProgramRun byInterface(dir);
    Cleared(byInterface);
    byInterface.watch();
    PanelActions::Result result;
    byInterface.actions().setRoute(
        QStringLiteral("7"), 2, [&](const PanelActions::Result &r) { result = r; });
    const Outcome through = byInterface.outcome();

    EXPECT_EQ(listed.boxes, QStringList {text});
    // The whole outcome is compared, not just the box, so a refusal that still altered the state,
    // the keypad or the sounds on one path would fail here.
    EXPECT_EQ(through, listed);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, text);
}
