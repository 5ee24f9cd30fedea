/*
 * Runs the whole program against a temporary fare folder and checks that keys pressed on the
 * panel, or in the large board view, do what the mouse does. A ProgramRun starts the program with
 * a fake speech engine and a sound device that only keeps a log, a Preparation brings it to a
 * starting state, and focusOn gives the panel the keyboard. Outcome snapshots taken before and
 * after a press are then compared. The last test floods the panel with step keys and checks the
 * end state against a model worked out beforehand, as well as how deeply refreshes nest.
 */
#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "speech/FakeSpeech.h"

#include "app/KirevoApp.h"
#include "board/BoardView.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "faredata/DataIo.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "sound/SoundDevice.h"
#include "sound/mdlSndAPI.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Hears which file each channel plays.
class HearingDevice : public SoundDevice
{
public:
    explicit HearingDevice(QStringList &heard)
        : m_heard(heard)
    { }
    void close(const QString &alias) override { m_open.remove(alias); }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        // The path is remembered by alias because play gets only the alias.
        m_open.insert(alias, path);
        return true;
    }
    void play(const QString &alias, bool wait) override
    {
        // An entry reads "alias path", with " wait" added for a play that waits. The flood test
        // below searches for the end of this text, so a change of format has to be made there too.
        m_heard.append(alias + QLatin1Char(' ') + m_open.value(alias) + (wait ? " wait" : ""));
    }
    void stop(const QString &) override { }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    // Nothing is ever reported as playing and each length is 0, so no sound takes up time in a
    // test.
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }

private:
    // The list belongs to the ProgramRun and has to outlive this device.
    QStringList &m_heard;
    QHash<QString, QString> m_open;
};

// Everything a press of a panel control can change that a user sees or hears.
struct Outcome
{
    QStringList display;
    qint16 keyEntryMode = 0;
    qint16 stop = 0;
    bool lateNight = false;
    QString fare1;
    QString stopName;
    QStringList heard;
    // Counts the clicked signals of the one control that the caller's spy watches, not of the
    // whole panel.
    int clicks = 0;
    // Index of the checked Option4 button, or -1 when none of the three is checked.
    int backlight = -1;
    QStringList speech;
    // The defaulted comparison takes in each member, clicks included, so a new field is compared
    // without further work. The printing operator below has to be extended by hand.
    bool operator==(const Outcome &) const = default;
};

// GoogleTest prints an Outcome through this operator when a comparison fails. It has to stay in
// the namespace of Outcome to be found.
std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << "display " << o.display.join(QLatin1Char('|')).toStdString() << ", mode "
              << o.keyEntryMode << ", stop " << o.stop << ", late " << o.lateNight << ", fare "
              << o.fare1.toStdString() << ", name " << o.stopName.toStdString() << ", heard "
              << o.heard.join(QLatin1Char(';')).toStdString() << ", clicks " << o.clicks
              << ", backlight " << o.backlight << ", speech "
              << o.speech.join(QLatin1Char(';')).toStdString();
}

// One run of the program with a three-stop route 7 in its fare folder.
class ProgramRun
{
public:
    explicit ProgramRun(const QTemporaryDir &dir)
    {
        // A speech engine, so that route 7's announcement list can be worked.
        FakeSpeechEngine::install(script);
        // The device keeps a reference to heard, so the log can be read here after the device
        // itself has gone into the program.
        auto sound = std::make_unique<mdlSndAPI>(std::make_unique<HearingDevice>(heard));
        app = std::make_unique<KirevoApp>(std::move(sound));
        app->setExitHandler([] {});
        app->start();
        frmOption &o = app->options();
        // Both folder fields point to the fixture's folder, where SetUp has already written the
        // route and its announcement list.
        o.Text2[0]->setText(dir.path());
        o.Text2[1]->setText(dir.path());
        for (int i = 0; i < 11; ++i) {
            // Some indexes may have no field, hence the null check. Each field gets a file of its
            // own, such as 7.wav for index 7, so that the log tells which sound was chosen.
            if (o.txtSelectSound[std::size_t(i)])
                o.txtSelectSound[std::size_t(i)]->setText(
                    dir.filePath(QStringLiteral("%1.wav").arg(i)));
        }
    }

    frmCtl &panel() { return app->panel(); }

    void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Route 7 from section 2, entered and set by mouse.
    void setRoute()
    {
        // Buttons 0 to 9 are the digits, 10 is the one that R presses and 11 the one that S
        // presses. Button 10 has to come before the route's 7 and button 11 before the section's
        // 2, or the digits would go to the wrong entry. Command1[1] then sets the route.
        click(panel().CommandButton1[10]);
        click(panel().CommandButton1[7]);
        click(panel().CommandButton1[11]);
        click(panel().CommandButton1[2]);
        click(panel().Command1[1]);
    }

    Outcome outcome(const QSignalSpy &spy)
    {
        // The values are copied, so an Outcome can still be compared after its run has ended, and
        // a later press does not alter an earlier snapshot.
        Outcome o;
        for (QLabel *label : panel().Label2)
            o.display.append(label->text());
        o.keyEntryMode = panel().KeyEntryMode;
        o.stop = app->dataIo().CurStopIndex;
        o.lateNight = panel().Check2->isChecked();
        o.fare1 = app->board().Degit(5)->Value().toString();
        o.stopName = app->board().ChimeiCtl()->shownName();
        o.heard = heard;
        o.clicks = int(spy.count());
        for (int i = 0; i < 3; ++i) {
            if (panel().Option4[std::size_t(i)]->isChecked())
                o.backlight = i;
        }
        o.speech = script.log;
        return o;
    }

    // Members are destroyed in reverse order, so app goes first while the log that its sound
    // device refers to still exists. Keep app declared last.
    QStringList heard;
    FakeSpeechEngine::Script script;
    std::unique_ptr<KirevoApp> app;
};

QByteArray route()
{
    // The file starts with the number of stops as a 16-bit little-endian value, followed by one
    // record for each stop. The count has to match the loop below. The names are stored in code
    // page 932 and end in 1, 2 and 3.
    QByteArray out = Hy3Bytes::le16(3);
    for (int n = 1; n <= 3; ++n)
        out += Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {});
    return out;
}

class PanelKeysTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        // The files are written before a test body creates its ProgramRun. The QFile objects close
        // as they go out of scope, so their contents are on disk by the time the program looks for
        // them.
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("7.hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route());
        // Each entry moves the fares on.
        QFile tape(dir.filePath(QStringLiteral("7tp.csv")));
        ASSERT_TRUE(tape.open(QIODevice::WriteOnly));
        tape.write("a,1,0\nb,1,0\n");
        for (int i = 0; i < 11; ++i) {
            // Empty files are enough, since the sound device of these tests never reads them. They
            // only make the paths set by ProgramRun name something that exists.
            QFile s(dir.filePath(QStringLiteral("%1.wav").arg(i)));
            ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        }
    }

    // Makes the panel the active window with the keyboard focus on focus.
    // A list that takes the focus selects its first row and plays its
    // sound; that is the focus's doing, so what was heard is forgotten.
    static void focusOn(ProgramRun &run, QWidget *focus)
    {
        frmCtl &panel = run.panel();
        panel.activateWindow();
        // A failed assertion leaves only this function, and the test that called it carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        focus->setFocus();
        // Lets events still queued by the focus change arrive before the log is emptied; a sound
        // played later would be taken for the key's.
        QCoreApplication::processEvents();
        run.heard.clear();
    }

    // GoogleTest builds a new fixture for each test, so a folder is shared by the runs of one test
    // but not between tests.
    QTemporaryDir dir;

private:
};

using Control = std::function<QAbstractButton *(frmCtl &)>;
using Preparation = std::function<void(ProgramRun &)>;

const Preparation Fresh = [](ProgramRun &) {};
const Preparation RouteSet = [](ProgramRun &run) { run.setRoute(); };
const Preparation ListsInFront = [](ProgramRun &run) {
    // The lists to the front, then route 7 from section 3 on them.
    frmCtl &p = run.panel();
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    // The row number is the digit. Rows 0, 0, 0, 0 and 7 give 00007, which is route 7.
    for (int k = 0; k < 5; ++k)
        p.List2[std::size_t(k)]->setCurrentRow(k == 4 ? 7 : 0);
    p.List3[2]->setCurrentRow(3);
};
const Preparation RouteSetListsInFront = [](ProgramRun &run) {
    // The route is set on the keypad, so this has to happen before the lists cover it.
    run.setRoute();
    QTest::mouseDClick(run.panel().Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
};
const Preparation TapeOn = [](ProgramRun &run) {
    // Route 7 loads its announcement list; the first entry is spoken, so
    // that there is one to go back to.
    run.setRoute();
    run.click(run.panel().cmdTapeNext);
};
const Preparation Cleared = [](ProgramRun &run) {
    // With a route set first, a step back could move, so a key that does nothing afterwards is
    // held back by the clearing and not by a missing route.
    run.setRoute();
    run.click(run.panel().Check1);
};

// The board's actions (stepping, late-night fare, announcements) go the
// panel's one way in, which runs the control's handler as its click does
// but sends no click; the keypad's keys press their keys.
bool throughActions(frmCtl &p, const QAbstractButton *control)
{
    // Buttons are compared by address. A control that is not listed here is expected to send one
    // clicked signal when its key is pressed, so a control moved to or from the actions has to be
    // changed here as well.
    for (const QAbstractButton *b : std::initializer_list<const QAbstractButton *> {
             p.Command2[0], p.Command2[1], p.Check2, p.cmdTapeNext, p.cmdTapeBack, p.cmdTapeStop}) {
        if (b == control)
            return true;
    }
    return false;
}

} // namespace

TEST_F(PanelKeysTest, EachKeyDoesWhatAClickOnItsControlDoes)
{
    // Each row names a key, the state to start from, the control the key stands for and the widget
    // that has the focus. Controls and focus widgets are looked up by function because the panel
    // does not exist until the run has started.
    struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Preparation prepare;
        Control control;
        // Where the keyboard focus is: a button or list does not take the key.
        std::function<QWidget *(frmCtl &)> focus;
    } const cases[] = {
        {"0", Qt::Key_0, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[0]; },
            [](frmCtl &p) { return p.CommandButton1[4]; }},
        {"1", Qt::Key_1, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[1]; },
            [](frmCtl &p) { return p.Check2; }},
        {"2", Qt::Key_2, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[2]; },
            [](frmCtl &p) { return p.Command4; }},
        {"3", Qt::Key_3, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[3]; },
            [](frmCtl &p) { return p.Command4; }},
        {"4", Qt::Key_4, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[4]; },
            [](frmCtl &p) { return p.Command4; }},
        {"5", Qt::Key_5, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[5]; },
            [](frmCtl &p) { return p.Command4; }},
        {"6", Qt::Key_6, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[6]; },
            [](frmCtl &p) { return p.Command4; }},
        {"7", Qt::Key_7, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[7]; },
            [](frmCtl &p) { return p.Command4; }},
        {"8", Qt::Key_8, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[8]; },
            [](frmCtl &p) { return p.Command4; }},
        {"9 on the number pad", Qt::Key_9, Qt::KeypadModifier, Fresh,
            [](frmCtl &p) { return p.CommandButton1[9]; }, [](frmCtl &p) { return p.Command4; }},
        {"R", Qt::Key_R, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[10]; },
            [](frmCtl &p) { return p.Command4; }},
        {"S", Qt::Key_S, {}, RouteSet, [](frmCtl &p) { return p.CommandButton1[11]; },
            [](frmCtl &p) { return p.Command4; }},
        {"Enter on the keypad panel", Qt::Key_Return, {},
            [](ProgramRun &run) {
                // The route is typed but not yet set, so that Enter has something to do.
                run.click(run.panel().CommandButton1[10]);
                run.click(run.panel().CommandButton1[7]);
            },
            [](frmCtl &p) { return p.Command1[1]; }, [](frmCtl &p) { return p.CommandButton1[7]; }},
        {"Enter on the list panel", Qt::Key_Enter, Qt::KeypadModifier, ListsInFront,
            [](frmCtl &p) { return p.Command1[0]; }, [](frmCtl &p) { return p.List2[4]; }},
        {"right arrow", Qt::Key_Right, {}, RouteSetListsInFront,
            [](frmCtl &p) { return p.Command2[1]; }, [](frmCtl &p) { return p.List2[0]; }},
        {"Page Down", Qt::Key_PageDown, {}, RouteSet, [](frmCtl &p) { return p.Command2[1]; },
            [](frmCtl &p) { return p.Command2[0]; }},
        {"left arrow", Qt::Key_Left, {}, RouteSet, [](frmCtl &p) { return p.Command2[0]; },
            [](frmCtl &p) { return p.Option4[1]; }},
        {"Page Up", Qt::Key_PageUp, {}, RouteSetListsInFront,
            [](frmCtl &p) { return p.Command2[0]; }, [](frmCtl &p) { return p.List3[1]; }},
        {"N", Qt::Key_N, {}, RouteSet, [](frmCtl &p) { return p.Check2; },
            [](frmCtl &p) { return p.Check2; }},
        {"F5", Qt::Key_F5, {}, TapeOn, [](frmCtl &p) { return p.cmdTapeNext; },
            [](frmCtl &p) { return p.cmdTapeBack; }},
        {"F6", Qt::Key_F6, {}, TapeOn, [](frmCtl &p) { return p.cmdTapeBack; },
            [](frmCtl &p) { return p.Command4; }},
        {"F7", Qt::Key_F7, {}, TapeOn, [](frmCtl &p) { return p.cmdTapeStop; },
            [](frmCtl &p) { return p.Command4; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome byKey, byClick, before;
        bool viaActions = false;
        {
            // Key and click each get a program of their own, prepared in the same way, so that the
            // first press cannot influence the second. The block ends the first program before the
            // next one starts.
            ProgramRun run(dir);
            c.prepare(run);
            QAbstractButton *control = c.control(run.panel());
            viaActions = throughActions(run.panel(), control);
            QWidget *focus = c.focus(run.panel());
            focusOn(run, focus);
            QSignalSpy spy(control, &QAbstractButton::clicked);
            // Taken after the preparation, the focus change and the spy, so clicks is 0, heard is
            // empty and any later difference comes from the key.
            before = run.outcome(spy);
            // The key goes to the widget with the focus and not to the control, which shows that a
            // button or list there does not swallow it.
            QTest::keyClick(focus, c.key, c.modifiers);
            byKey = run.outcome(spy);
            // The tooltip has to name the control's key; the Japanese prefix means "key:".
            EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral("キー：")));
        }
        {
            ProgramRun run(dir);
            c.prepare(run);
            QAbstractButton *control = c.control(run.panel());
            // Matches the emptying done in focusOn, so that both logs start from nothing. The
            // speech log is not emptied, but the same preparation leaves the same entries in both
            // runs.
            run.heard.clear();
            QSignalSpy spy(control, &QAbstractButton::clicked);
            run.click(control);
            byClick = run.outcome(spy);
        }
        EXPECT_EQ(byClick.clicks, 1);
        EXPECT_EQ(byKey.clicks, viaActions ? 0 : 1);
        // The click counts have been checked just above and may rightly differ, 0 against 1 for an
        // action. Making them equal lets the next line compare all the rest.
        byClick.clicks = byKey.clicks;
        EXPECT_EQ(byKey, byClick);
        // Guards against two presses that agree because neither did anything. For an action clicks
        // is 0 on both sides, so something seen or heard must have changed.
        EXPECT_NE(byKey, before);
    }
}

TEST_F(PanelKeysTest, ADisabledOrCoveredControlIgnoresItsKey)
{
    // Each row pairs a key with a state in which its control must not respond, either disabled or
    // behind the lists.
    struct
    {
        const char *name;
        Qt::Key key;
        Preparation prepare;
        Control control;
    } const cases[] = {
        {"a digit while the lists are in front", Qt::Key_5, ListsInFront,
            [](frmCtl &p) { return p.CommandButton1[5]; }},
        {"R while the display is cleared", Qt::Key_R, Cleared,
            [](frmCtl &p) { return p.CommandButton1[10]; }},
        {"Enter while the display is cleared", Qt::Key_Return, Cleared,
            [](frmCtl &p) { return p.Command1[1]; }},
        {"data forward before a route is set", Qt::Key_Right, Fresh,
            [](frmCtl &p) { return p.Command2[1]; }},
        {"data back while the display is cleared", Qt::Key_PageUp, Cleared,
            [](frmCtl &p) { return p.Command2[0]; }},
        {"late-night fare while the display is cleared", Qt::Key_N, Cleared,
            [](frmCtl &p) { return p.Check2; }},
        {"announcements before a list is loaded", Qt::Key_F5, Fresh,
            [](frmCtl &p) { return p.cmdTapeNext; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(dir);
        c.prepare(run);
        QAbstractButton *control = c.control(run.panel());
        // Check4 is none of the controls in the table, so it serves as a neutral place for the
        // focus.
        focusOn(run, run.panel().Check4);
        QSignalSpy spy(control, &QAbstractButton::clicked);
        const Outcome before = run.outcome(spy);
        QTest::keyClick(run.panel().Check4, c.key);
        // Clicks was 0 in the snapshot, so equality also proves that the control sent no clicked
        // signal.
        EXPECT_EQ(run.outcome(spy), before);
    }
}

TEST_F(PanelKeysTest, F11OpensTheLargeBoardView)
{
    ProgramRun run(dir);
    focusOn(run, run.panel().Command4);
    QTest::keyClick(run.panel().Command4, Qt::Key_F11);
    BoardView *view = run.app->board().boardView();
    // An ASSERT, because the lines below dereference the view.
    ASSERT_NE(view, nullptr);
    // A window appears some time after it is opened, so the test waits for it before reading its
    // state.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_EQ(view->factor(), BoardViewSettings::DefaultFactor);
}

TEST_F(PanelKeysTest, TheLargeViewPassesThePanelsKeysToTheSameControls)
{
    // No focus column is needed here, since the keys are sent to the view itself.
    struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Preparation prepare;
        Control control;
    } const cases[] = {
        {"N", Qt::Key_N, {}, RouteSet, [](frmCtl &p) { return p.Check2; }},
        {"right arrow", Qt::Key_Right, {}, RouteSet, [](frmCtl &p) { return p.Command2[1]; }},
        {"Page Up", Qt::Key_PageUp, {}, RouteSet, [](frmCtl &p) { return p.Command2[0]; }},
        {"R", Qt::Key_R, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[10]; }},
        // The main row's 9 is no key of the view's.
        {"9", Qt::Key_9, {}, Fresh, [](frmCtl &p) { return p.CommandButton1[9]; }},
        {"1 on the number pad", Qt::Key_1, Qt::KeypadModifier, Fresh,
            [](frmCtl &p) { return p.CommandButton1[1]; }},
        {"Enter", Qt::Key_Return, {}, Fresh, [](frmCtl &p) { return p.Command1[1]; }},
        {"F5", Qt::Key_F5, {}, TapeOn, [](frmCtl &p) { return p.cmdTapeNext; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(dir);
        c.prepare(run);
        focusOn(run, run.panel().Command4);
        QTest::keyClick(run.panel().Command4, Qt::Key_F11);
        BoardView *view = run.app->board().boardView();
        ASSERT_NE(view, nullptr);
        // The view has to be the active window, or the key would not be tested where a user
        // presses it.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        QAbstractButton *control = c.control(run.panel());
        QSignalSpy spy(control, &QAbstractButton::clicked);
        // Taken once the view is open, so that opening it does not count as an effect of the key.
        const Outcome before = run.outcome(spy);
        QTest::keyClick(view, c.key, c.modifiers);
        const Outcome after = run.outcome(spy);
        // The same split as on the panel: actions run the handler without a click, while keypad
        // buttons are really pressed.
        EXPECT_EQ(after.clicks, throughActions(run.panel(), control) ? 0 : 1);
        EXPECT_NE(after, before);
    }
}

TEST_F(PanelKeysTest, TheLargeViewKeepsItsOwnKeys)
{
    ProgramRun run(dir);
    focusOn(run, run.panel().Command4);
    QTest::keyClick(run.panel().Command4, Qt::Key_F11);
    BoardView *view = run.app->board().boardView();
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    // In the view 3 sets the enlargement, so the panel's button for the digit 3 must not be
    // pressed as well. The spy and the empty label check this from both sides.
    QSignalSpy three(run.panel().CommandButton1[3], &QAbstractButton::clicked);
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_EQ(view->factor(), 3);
    EXPECT_EQ(three.count(), 0);
    EXPECT_TRUE(run.panel().Label2[2]->text().isEmpty());

    // F11 is the view's full screen there, not the panel's "open the view".
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(view->state().fullScreen);
    // Escape has to end the full screen that F11 started.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->state().fullScreen);
}

namespace {

// A keyboard driver that sends presses faster than the panel handles them:
// at every turn of the event loop, the panel's yields included, the next
// few presses arrive. It notes the deepest refresh nesting it sees, and
// stops sending once refreshes nest, before the stack could run out.
class KeyFlood : public QObject
{
public:
    KeyFlood(frmCtl &panel, std::vector<Qt::Key> keys)
        : m_panel(panel)
        , m_keys(std::move(keys))
    {
        // A filter on the application sees the events of every object in the main thread,
        // including those delivered while a refresh yields. That is how the nesting can be sampled
        // from inside a refresh.
        QCoreApplication::instance()->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &KeyFlood::send);
        // An interval of 0 makes the timer fire at each turn of the event loop.
        m_timer.start(0);
    }
    ~KeyFlood() override { QCoreApplication::instance()->removeEventFilter(this); }

    // True once the last key has been posted, though the panel may not have handled it yet; the
    // test has to drain the queue afterwards.
    bool done() const { return m_sent == m_keys.size() || deepest > 1; }

    // 0 means that no event arrived during a refresh, 1 that a refresh yielded without nesting,
    // and 2 or more that one ran inside another.
    int deepest = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        deepest = std::max(deepest, m_panel.refreshDepth());
        // False passes the event on, so watching does not change what the program does.
        return false;
    }

private:
    void send()
    {
        // Up to eight presses with their releases, 16 events in all, are queued per turn. The
        // check of done() within the loop keeps the index inside the list.
        for (int n = 0; n < 8 && !done(); ++n, ++m_sent) {
            const Qt::Key key = m_keys[m_sent];
            // Posting only queues the event, and Qt deletes it after delivery, so it has to be
            // created with new. A direct send would wait for the panel and could not outrun it.
            QCoreApplication::postEvent(
                &m_panel, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(
                &m_panel, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        if (done())
            m_timer.stop();
    }

    frmCtl &m_panel;
    std::vector<Qt::Key> m_keys;
    std::size_t m_sent = 0;
    QTimer m_timer;
};

} // namespace

TEST_F(PanelKeysTest, AFloodOfStepKeysRunsEveryPressInOrderWithoutNesting)
{
    constexpr int Presses = 100000;
    ProgramRun run(dir);
    run.setRoute(); // route 7 of three stops, at stop 2
    frmOption &o = run.app->options();
    o.Option2[0]->setValue(-1); // a step sound on every step that moves
    // Field 7 holds the step sound. Its path differs from the other fields' paths, so it
    // identifies the steps in the log.
    const QString stepSound = o.txtSelectSound[7]->text();
    // Also empties the log, so the sounds of setting the route are not counted as steps.
    focusOn(run, run.panel().Command4);

    // Runs of one direction, long enough to hit both ends of the route.
    std::mt19937 random(20250101);
    std::uniform_int_distribution<int> runLength(1, 4);
    std::vector<Qt::Key> keys;
    qint16 expected = run.app->dataIo().CurStopIndex;
    const qint16 last = qint16(run.app->dataIo().StopCount - 1);
    int moves = 0;
    for (bool right = true; keys.size() < std::size_t(Presses); right = !right) {
        for (int n = runLength(random); n > 0 && keys.size() < std::size_t(Presses); --n) {
            keys.push_back(right ? Qt::Key_Right : Qt::Key_Left);
            // Models the panel: a step past an end stays where it is and counts as no move. From
            // index 1 with last at 2, two rights and three lefts give 2, 2, 1, 0, 0, which is
            // three moves ending at 0.
            const qint16 next = std::clamp<qint16>(qint16(expected + (right ? 1 : -1)), 0, last);
            moves += next != expected ? 1 : 0;
            expected = next;
        }
    }

    KeyFlood flood(run.panel(), std::move(keys));
    while (!flood.done())
        QCoreApplication::processEvents();
    // The flood is done when the last keys are posted, so those still waiting are delivered here
    // before the result is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The refreshes yielded, and none ran inside another.
    ASSERT_EQ(flood.deepest, 1);
    EXPECT_EQ(run.app->dataIo().CurStopIndex, expected);
    // The space before the path marks where the alias ends. An entry for a play that waits ends in
    // " wait" and would not be counted.
    const auto steps = std::count_if(run.heard.cbegin(), run.heard.cend(),
        [&](const QString &play) { return play.endsWith(QLatin1Char(' ') + stepSound); });
    // One sound for each move: fewer would mean lost presses, more would mean a sound for a step
    // that went nowhere.
    EXPECT_EQ(steps, moves);
    // Stop names count from 1 and the index from 0, so index 2 shows the name ending in 3.
    EXPECT_EQ(
        run.app->board().ChimeiCtl()->shownName(), QStringLiteral("停留所%1").arg(expected + 1));
}
