/*
 * Drives the fare board's control panel through a running KirevoApp, with Qt clicks, keys and
 * queued events, then checks the board, the fare data, the message boxes and the sounds. The
 * PanelTest fixture points the application at a temporary fare folder and gives it a sound device
 * that records plays instead of making them. A typical test writes route files there, sets a route
 * on the keypad or the lists, then steps, switches or opens the options. Expected fares follow one
 * pattern, 100 times the stop number plus the column, so stop 3 shows 303 in box 3.
 */
#include "Hy3Bytes.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/VersionBox.h"
#include "faredata/DataIo.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "platform/Fonts.h"
#include "platform/SystemClock.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"

#include "panel/MirroredScrollBar.h"
#include "panel/PicturePane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace {

// declaredCount writes a count into the header that may differ from the stops that follow:
// routeBytes(2, 302) holds two stops and claims 302. cutBytes drops bytes from the end:
// routeBytes(6, 6, 10) leaves five whole stops and a broken sixth.
QByteArray routeBytes(int stops, int declaredCount = -1, int cutBytes = 0)
{
    return Hy3Bytes::numberedRoute(stops, declaredCount, cutBytes);
}

// Hears every play: which file, on which channel, waiting or not.
class ListeningDevice : public SoundDevice
{
public:
    // One recorded play. The defaulted comparison covers the three fields, so comparing whole
    // lists checks channel, file, waiting flag and order in one assertion.
    struct Play
    {
        QString alias;
        QString file;
        bool wait;
        bool operator==(const Play &) const = default;
    };
    // Holds references, not copies: the device is given away to the application, yet tests go on
    // reading the list and swapping the hook. Both therefore have to outlive the device.
    explicit ListeningDevice(QList<Play> &plays, std::function<void(const Play &)> &onPlay)
        : m_plays(plays)
        , m_onPlay(onPlay)
    { }

    void close(const QString &alias) override { m_open.remove(alias); }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        // Just remembers the path under its channel so that play() can name the file later. The
        // path is not checked or read, which is why an empty file will do as a sound.
        m_open.insert(alias, path);
        return true;
    }
    // Records the play before it runs the hook, and the hook runs inside the caller's own sound
    // call. That is how a test acts in the middle of a step. The hook receives a reference into
    // the list, so it must be done with it before another play is appended. A channel that is not
    // open is recorded with an empty file name.
    void play(const QString &alias, bool wait) override
    {
        m_plays.append({alias, m_open.value(alias), wait});
        // While a synchronous sound plays, the test acts as the user would.
        if (m_onPlay)
            m_onPlay(m_plays.back());
    }
    void stop(const QString &) override { }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    // No sound lasts here: nothing counts as still playing and each length is 0, so a waited sound
    // takes just as long as the hook does.
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }

private:
    QList<Play> &m_plays;
    std::function<void(const Play &)> &m_onPlay;
    QHash<QString, QString> m_open;
};

// Fixture with a started application, its fare folder and the recorded sounds. The helpers act
// through the widgets as a user would, and the short accessors read the result back from the board
// and the data.
class PanelTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto sound = std::make_unique<mdlSndAPI>(std::make_unique<ListeningDevice>(plays, onPlay));
        // The alias has to be read here, because the next line moves the sound object into the
        // application. It is the channel the step sounds play on; keys, lists and route settings
        // use S1, which tests fetch through app->sound().
        alias = sound->aliasOf(QStringLiteral("S2"));
        app = std::make_unique<KirevoApp>(std::move(sound));
        app->setExitHandler([] {});
        app->start();
        // Text2[0] holds the folder that route files are looked up in, so whatever writeRoute()
        // puts into the temporary folder is found by the next route setting.
        options().Text2[0]->setText(dir.path());
    }

    // Replaces an existing file of that name. The bytes are on disk when this returns, since the
    // QFile closes as it goes out of scope. A failed ASSERT leaves just this helper, not the
    // calling test.
    void writeRoute(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Enters a route and a section on the keypad without setting them. Key 10 starts a new route
    // and key 11 turns to the section; buttons 0 to 9 carry the digits. What was typed before is
    // replaced: with 4 already in the section, typing 1234 shows 123, not 412.
    void keypad(const QString &route, const QString &section)
    {
        click(panel().CommandButton1[10]);
        for (QChar c : route)
            click(panel().CommandButton1[c.digitValue()]);
        click(panel().CommandButton1[11]);
        for (QChar c : section)
            click(panel().CommandButton1[c.digitValue()]);
    }

    // The press and release are delivered directly, so the handler has run when this returns.
    // postClick() is the counterpart for a click that has to wait in the queue.
    static void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(15, 12));
    }

    // A click that waits in the event queue, as one made while the GUI
    // thread is busy does.
    static void postClick(QWidget *target)
    {
        const QPointF at(5, 5);
        const QPointF global = target->mapToGlobal(at);
        // The event queue takes ownership of both events. The release carries NoButton as its held
        // buttons because that argument describes the state after the button went up.
        QCoreApplication::postEvent(target,
            new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier));
        QCoreApplication::postEvent(target,
            new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier));
    }

    // What a screen reader does to a check box or an option button.
    static void toggleByAssistiveTechnology(QWidget *control)
    {
        // Goes through the accessibility interface instead of a mouse or key event, so a handler
        // tied to mouse or key input alone would not run.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }

    // Clicks a digit of a list where the user sees it.
    static void pickDigit(QListWidget *list, int digit)
    {
        // The row number equals the digit. The click goes to the viewport, since that is the
        // widget a list takes mouse events on and visualItemRect() answers in its coordinates.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(digit)).center());
    }

    // Sets a route in one go: types it on the keypad and presses the keypad's reset, Command1[1].
    // The list panel has its own reset, Command1[0]. The keypad has to be enabled, so this does
    // not work while the display is cleared.
    void setRoute(const QString &route, const QString &section)
    {
        keypad(route, section);
        click(panel().Command1[1]);
    }

    // Opens the options dialog with the settings button, lets the user
    // change what `change` changes, and closes it with OK.
    void inOptions(const std::function<void(frmOption &)> &change)
    {
        // Queued before the click below, because that click does not return until the dialog
        // closes. The dialog's own event loop fires the timer, so `change` works on the open
        // dialog and Command4, found by its object name, then closes it.
        QTimer::singleShot(0, [this, change] {
            change(options());
            options().findChild<QPushButton *>(QStringLiteral("Command4"))->click();
        });
        click(panel().Command4);
    }

    // The key a user presses on a check box or an option button the focus is on.
    static void press(QAbstractButton *button) { QTest::keyClick(button, Qt::Key_Space); }

    static void clickOption(QAbstractButton *button)
    {
        // Check boxes and option buttons take clicks on their indicator and caption only, so the
        // click goes near the left edge, at half height, rather than to the centre of a possibly
        // wider widget.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    static void pick(QComboBox *combo, const QString &item)
    {
        // Typing an item's text picks it, as in any drop-down list.
        QTest::keyClicks(combo, item);
        // Makes sure the typed text landed on the wanted entry and not on one that merely starts
        // the same way, such as 15 when 150 was meant.
        ASSERT_EQ(combo->currentText(), item);
    }

    // Number labels run from 1 to 32, and this reads the colour of one of them from its palette,
    // which is where a backlight change shows.
    QColor labelColour(int i)
    {
        return app->board().lblSeiriNum(i)->palette().color(QPalette::WindowText);
    }

    frmCtl &panel() { return app->panel(); }
    frmOption &options() { return app->options(); }
    DataIo &data() { return app->dataIo(); }
    // Content of box i, counted from 1. A blank box gives an empty string, but toInt() turns that
    // into 0 as well, so a check for blankness has to use toString().
    QVariant box(int i) { return app->board().Degit(i)->Value(); }
    // The stop name as the column reports it to assistive technology, which spares the tests from
    // reading scrolled text out of a picture.
    QString shownName() { return app->board().ChimeiCtl()->accessibleDescription(); }

    // Creates an empty file and returns its path. Opening it for writing is enough to make it
    // exist, and the recording device never looks inside.
    QString soundFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // application, and the device in it, goes before the hook and the list it refers to, and
    // before the folder with the route files.
    QTemporaryDir dir;
    QList<ListeningDevice::Play> plays;
    // Empty by default, in which case plays are just recorded. A test that sets it usually clears
    // it again before its next steps, so that their sounds do not set off the same action.
    std::function<void(const ListeningDevice::Play &)> onPlay;
    QString alias;
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(PanelTest, KeypadEntersRouteAndSectionWithinTheirRoom)
{
    frmCtl &p = panel();
    // Digits before the first 系統 key go to the section.
    click(p.CommandButton1[4]);
    // Entry starts in section mode, so the digit lands in the section's display, Label2[2], and
    // not in the route's, Label2[0].
    EXPECT_EQ(p.Label2[2]->text(), QStringLiteral("4"));
    keypad(QStringLiteral("123456"), QStringLiteral("1234"));
    // The route has room for five digits and the section for three, and further digits are dropped
    // from the end: 123456 becomes 12345 and 1234 becomes 123.
    EXPECT_EQ(p.Label2[0]->text(), QStringLiteral("12345"));
    EXPECT_EQ(p.Label2[2]->text(), QStringLiteral("123"));
    EXPECT_EQ(p.Label2[0]->accessibleDescription(), QStringLiteral("12345"));
    // Mode 0 takes section digits and -1 route digits. The route key also empties the route
    // display, as the next three checks show.
    EXPECT_EQ(p.KeyEntryMode, 0);
    click(p.CommandButton1[10]);
    EXPECT_EQ(p.KeyEntryMode, -1);
    EXPECT_EQ(p.Label2[0]->text(), QString());
}

// Follows one route setting from the key press to the first stop. The lamp test is over when the
// click returns, so its display can be seen only from inside the pause, through the sleep handler.
TEST_F(PanelTest, RouteSettingRunsTheLampTestThenShowsTheStartingStop)
{
    writeRoute(QStringLiteral("12.hy3"), routeBytes(10));
    const QString sound = soundFile(QStringLiteral("route.wav"));
    options().txtSelectSound[0]->setText(sound);
    writeRoute(QStringLiteral("12tp.csv"), "a,0,0\nb,0,0\n");
    options().Text2[1]->setText(dir.path());
    // The leading zeros are dropped for the file name, so 00012 finds 12.hy3, while the data keeps
    // the route as typed.
    keypad(QStringLiteral("00012"), QStringLiteral("3"));
    plays.clear();
    // What the board shows during the pause.
    QStringList lamps;
    QString waiting;
    SystemClock::setSleepHandler([&](int ms) {
        // This handler replaces the one in place before, so it records the pause itself; the check
        // for 3000 further down reads that list. Pauses of another length are noted but not
        // inspected.
        sleeps.append(ms);
        if (ms != 3000)
            return;
        for (int i = 1; i <= 32; ++i)
            lamps.append(app->board().Degit(i)->displayText());
        waiting = shownName();
    });
    click(panel().Command1[1]);

    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_TRUE(sleeps.contains(3000));
    EXPECT_EQ(lamps, QStringList(32, QStringLiteral("888")));
    EXPECT_EQ(waiting, QStringLiteral("系統選別中"));
    const QString s1 = app->sound().aliasOf(QStringLiteral("S1"));
    // value(0) gives a default Play when nothing was played, so a missing sound fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(plays.value(0), (ListeningDevice::Play {s1, sound, false}));
    EXPECT_EQ(data().RouteNoText, QStringLiteral("00012"));
    EXPECT_EQ(data().StopCount, 10);
    // Sections count from 1 and the index from 0, so section 3 starts at index 2. Boxes 1 and 2
    // lie below the starting section and hold no fare; box 3 holds 3 * 100 + 3 = 303.
    EXPECT_EQ(data().CurStopIndex, 2);
    EXPECT_EQ(data().StartSection, 3);
    EXPECT_EQ(app->tape().GetTapeCount(), 2); // 12tp.csv: the route without its zeros
    EXPECT_EQ(box(1).toInt(), 0);
    EXPECT_EQ(box(2).toInt(), 0);
    EXPECT_EQ(box(3).toInt(), 303);
    EXPECT_EQ(box(32).toInt(), 332);
    EXPECT_EQ(shownName(), QStringLiteral("停留所3"));
    EXPECT_TRUE(panel().Command2[0]->isEnabled());
    EXPECT_TRUE(panel().Command2[1]->isEnabled());
    EXPECT_TRUE(panel().Check1->isEnabled());
}

// Checks that an extra fare file is taken only when its stops match the cash file, that a refused
// one is named on stderr without a message box, and that the next route does not inherit the
// earlier one's files.
TEST_F(PanelTest, RouteSettingTakesTheKindFilesBesideTheFareDataAndDropsThemWithTheRoute)
{
    writeRoute(QStringLiteral("12.hy3"), routeBytes(4));
    // The IC fares are the cash fares plus 1; the child file has a stop too few.
    QByteArray ic = routeBytes(4);
    // The last 300 bytes are the last stop's 150 fares of two bytes each, so this raises the low
    // byte of column 1 of stop 4 and nothing else. 401 is 0x0191, and 0x91 plus 1 carries nothing
    // over, which gives 402.
    ic[ic.size() - 300] = char(ic[ic.size() - 300] + 1);
    writeRoute(QStringLiteral("12.ic.hy3"), ic);
    writeRoute(QStringLiteral("12.child.hy3"), routeBytes(3));
    writeRoute(QStringLiteral("13.hy3"), routeBytes(2));
    // stderr is captured around the route setting alone, so the text searched below comes from
    // that step.
    testing::internal::CaptureStderr();
    setRoute(QStringLiteral("12"), QStringLiteral("1"));
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    ASSERT_TRUE(data().kinds.has(FareKinds::Kind::Ic));
    EXPECT_FALSE(data().kinds.has(FareKinds::Kind::ChildCash));
    EXPECT_FALSE(data().kinds.has(FareKinds::Kind::ChildIc));
    // The two accessors count differently: at(3) is the fourth stop from 0, row(4) the same stop
    // from 1. The cash fare stays 401 beside the 402 of the IC file.
    EXPECT_EQ(data().kinds.of(FareKinds::Kind::Ic)->at(3).fare(1), 402);
    EXPECT_EQ(data().row(4).fare(1), 401);
    EXPECT_NE(said.find("12.child.hy3"), std::string::npos) << said;
    EXPECT_EQ(said.find("12.ic.hy3"), std::string::npos) << said;

    setRoute(QStringLiteral("13"), QStringLiteral("1"));
    EXPECT_EQ(data().StopCount, 2);
    EXPECT_FALSE(data().kinds.has(FareKinds::Kind::Ic));
}

TEST_F(PanelTest, ARefusedRouteStillPlaysTheRouteSound)
{
    const QString sound = soundFile(QStringLiteral("route.wav"));
    options().txtSelectSound[0]->setText(sound);
    // There is no file for route 9, so the setting fails. The list of plays is emptied after
    // typing, which leaves just what the reset itself plays.
    keypad(QStringLiteral("9"), QStringLiteral("1"));
    plays.clear();
    click(panel().Command1[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(plays,
        (QList<ListeningDevice::Play> {
            {app->sound().aliasOf(QStringLiteral("S1")), sound, false}}));
}

TEST_F(PanelTest, ListsEnterTheRouteDigitByDigit)
{
    writeRoute(QStringLiteral("12.hy3"), routeBytes(4));
    frmCtl &p = panel();
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    ASSERT_TRUE(p.Frame1[0]->isVisible());
    const char *route = "00012";
    // The five lists stand for the route's digits from left to right. In the section only the last
    // list is picked; the two left alone count as nothing, so the section is 2.
    for (int k = 0; k < 5; ++k)
        pickDigit(p.List2[k], route[k] - '0');
    pickDigit(p.List3[2], 2);
    click(p.Command1[0]);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(data().RouteNoText, QStringLiteral("00012"));
    EXPECT_EQ(data().StartSection, 2);
    EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
}

TEST_F(PanelTest, TheListsResetBeforeTheListsWereShownReadsNoDigits)
{
    // A screen reader reaches the list panel's reset while the keypad lies in front.
    frmCtl &p = panel();
    // The premise of the test: the lists are hidden and nothing is picked in them, so the reset
    // has no digits to read. It must end in the same message as a reset of visible lists without a
    // pick.
    ASSERT_FALSE(p.Frame1[0]->isVisible());
    QAccessibleInterface *reset = QAccessible::queryAccessibleInterface(p.Command1[0]);
    ASSERT_TRUE(reset && reset->actionInterface());
    reset->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is animated: the click comes a moment later.
    ASSERT_TRUE(QTest::qWaitFor([] { return !MessageBox::shownBoxes().isEmpty(); }));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const QString unseen = MessageBox::shownBoxes().constFirst().text;
    EXPECT_EQ(data().RouteNoText, QString());

    // The same as the reset of lists that are shown with nothing picked.
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    click(p.Command1[0]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 2);
    EXPECT_EQ(MessageBox::shownBoxes().constLast().text, unseen);
    EXPECT_EQ(data().RouteNoText, QString());
}

TEST_F(PanelTest, OnlyAPickedDigitPlaysAndTheHiddenPanelTakesNoFocus)
{
    const QString key = soundFile(QStringLiteral("key.wav"));
    const QString route = soundFile(QStringLiteral("route.wav"));
    options().txtSelectSound[1]->setText(key);
    options().txtSelectSound[0]->setText(route);
    frmCtl &p = panel();
    plays.clear();

    // Going round the panel with Tab never reaches the lists behind the keypad.
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    // 40 Tab presses are meant to take the focus round the panel more than once. The key goes to
    // the window itself as long as no widget in it has the focus.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(
            p.focusWidget() ? p.focusWidget() : static_cast<QWidget *>(&p), Qt::Key_Tab);
        QWidget *focused = p.focusWidget();
        EXPECT_FALSE(focused && p.Frame1[0]->isAncestorOf(focused))
            << focused->objectName().toStdString();
    }
    EXPECT_TRUE(plays.isEmpty());

    // On the list panel, the focus alone plays nothing; a digit picked by
    // keys or by the mouse plays its sound.
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    // Row -1 means nothing is picked. Were a row current from the start, the reset could not tell
    // an untouched list from one with a digit chosen.
    for (QListWidget *list : p.List2)
        EXPECT_EQ(list->currentRow(), -1);
    p.List2[1]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(plays.isEmpty());
    QTest::keyClick(p.List2[1], Qt::Key_Down);
    pickDigit(p.List3[0], 4);
    pickDigit(p.List2[4], 7);
    const QString s1 = app->sound().aliasOf(QStringLiteral("S1"));
    // One play per pick: the route lists use the key sound and the section list the route sound,
    // in the order of the three picks. The change of focus before them adds no entry.
    EXPECT_EQ(plays,
        (QList<ListeningDevice::Play> {{s1, key, false}, {s1, route, false}, {s1, key, false}}));
    EXPECT_EQ(p.List2[4]->currentItem()->text(), QStringLiteral("7"));
}

TEST_F(PanelTest, TabGoesThroughTheListsLeftToRightAndThenTheirReset)
{
    frmCtl &p = panel();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    p.List2[0]->setFocus(Qt::TabFocusReason);
    // Once round the panel, back to where the focus started.
    QStringList visited;
    // Without the isEmpty() test the loop would end before its first key, because the focus starts
    // on List2[0]. The limit of 40 stops a Tab order that never comes back; the assertion after
    // the loop reports that case.
    for (int i = 0; i < 40 && (visited.isEmpty() || p.focusWidget() != p.List2[0]); ++i) {
        QTest::keyClick(p.focusWidget(), Qt::Key_Tab);
        visited.append(p.focusWidget()->objectName());
    }
    ASSERT_EQ(visited.last(), QStringLiteral("List2(0)")) << visited.join(u' ').toStdString();
    EXPECT_EQ(visited.mid(0, 8),
        (QStringList {QStringLiteral("List2(1)"), QStringLiteral("List2(2)"),
            QStringLiteral("List2(3)"), QStringLiteral("List2(4)"), QStringLiteral("List3(0)"),
            QStringLiteral("List3(1)"), QStringLiteral("List3(2)"), QStringLiteral("Command1(0)")}))
        << visited.join(u' ').toStdString();
    // The lists come right after the panel's last control, as at the start of the round.
    EXPECT_EQ(visited.at(visited.size() - 2), QStringLiteral("Combo1"))
        << visited.join(u' ').toStdString();
    // Reaching the first list once means that the round closed and did not pass through it
    // halfway.
    EXPECT_EQ(visited.count(QStringLiteral("List2(0)")), 1);
}

// Sets a good route first and then tries seven bad ones. Each must show exactly one message and
// leave the five stops of the first route in force.
TEST_F(PanelTest, RefusalsShowTheirMessageAndKeepTheEarlierRoute)
{
    // Route 1 is the good one. Route 2 has no stops, 4 claims 302 stops against a limit of 301, 6
    // has one byte where the count needs two, and 7 loses 900 bytes, which leaves less than one
    // whole stop. Route 9 gets no file at all.
    writeRoute(QStringLiteral("1.hy3"), routeBytes(5));
    writeRoute(QStringLiteral("2.hy3"), routeBytes(0));
    writeRoute(QStringLiteral("3.hy3"), routeBytes(10));
    writeRoute(QStringLiteral("4.hy3"), routeBytes(2, 302));
    writeRoute(QStringLiteral("6.hy3"), QByteArray("\x05", 1));
    writeRoute(QStringLiteral("7.hy3"), routeBytes(3, 3, 900)); // no stop complete
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());

    struct Case
    {
        const char *route;
        const char *section;
        QString message;
    } cases[] = {
        {"9", "1", QStringLiteral("指定した系統のデータがありません...")},
        {"2", "1", QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...")},
        {"3", "10",
            QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  "
                           "解決法：正しい区間を入力して下さい.")},
        {"3", "999",
            QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  "
                           "解決法：正しい区間を入力して下さい.")},
        {"4", "1", QStringLiteral("指定した系統のデータが多すぎます（最大301件）...")},
        {"6", "1", QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...")},
        {"7", "1",
            QStringLiteral("運賃データが途中で切れています（3件中0件が完全）：%1")
                .arg(dir.filePath(QStringLiteral("7.hy3")))},
    };
    for (const Case &c : cases) {
        // Empties the record of shown boxes, so that a size of 1 below means one message for this
        // case and not a sum over the cases before it.
        MessageBox::clearTestState();
        keypad(QString::fromUtf8(c.route), QString::fromUtf8(c.section));
        click(panel().Command1[1]);
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1) << c.route;
        const MessageBox::Shown &shown = MessageBox::shownBoxes().front();
        EXPECT_EQ(shown.text, c.message) << c.route;
        EXPECT_EQ(shown.title, QStringLiteral("KirevoVoz4"));
        EXPECT_EQ(shown.buttons, MessageBox::Ok);
        EXPECT_EQ(shown.icon, MessageBox::NoIcon);
        EXPECT_EQ(data().StopCount, 5) << c.route;
    }

    // The earlier route still steps within its own five stops.
    for (int i = 0; i < 10; ++i)
        click(panel().Command2[1]);
    // Ten presses from index 0 stop at 4, the last of five stops. Had a refused file changed the
    // count, the steps would end elsewhere.
    EXPECT_EQ(data().CurStopIndex, 4);
    EXPECT_EQ(shownName(), QStringLiteral("停留所5"));
}

TEST_F(PanelTest, AMissingFolderIsReportedAsSuch)
{
    options().Text2[0]->setText(dir.filePath(QStringLiteral("nowhere")));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    // The message has to name the folder, which sets this case apart from a route that is missing
    // in an existing folder.
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.contains(QStringLiteral("nowhere")));
}

TEST_F(PanelTest, ATruncatedFileIsRefusedAndTheEarlierRouteStays)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(4));
    // Section 2 starts the route at index 1, so the checks after the refusal show that the
    // position was kept and not merely put back to the first stop.
    keypad(QStringLiteral("1"), QStringLiteral("2"));
    click(panel().Command1[1]);
    ASSERT_EQ(data().StopCount, 4);

    // Six stops counted, the last one cut short: three of 32 would run
    // silently as a shorter route.
    writeRoute(QStringLiteral("5.hy3"), routeBytes(6, 6, 10));
    MessageBox::clearTestState();
    keypad(QStringLiteral("5"), QStringLiteral("1"));
    click(panel().Command1[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const QString text = MessageBox::shownBoxes().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("6件中5件が完全"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5.hy3"))) << text.toStdString();

    EXPECT_EQ(data().StopCount, 4);
    EXPECT_EQ(data().CurStopIndex, 1);
    EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
    click(panel().Command2[1]);
    click(panel().Command2[1]);
    click(panel().Command2[1]);
    // Three presses from index 1 go to 2, to 3 and then nowhere, since the earlier route has four
    // stops.
    EXPECT_EQ(data().CurStopIndex, 3);
}

TEST_F(PanelTest, SteppingMovesOneStopAndIgnoresTheEnds)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(10));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    // Already at the first stop, so this press must do nothing; in particular the index must not
    // go below 0.
    click(panel().Command2[0]);
    EXPECT_EQ(data().CurStopIndex, 0);
    for (int i = 0; i < 9; ++i)
        click(panel().Command2[1]);
    EXPECT_EQ(data().CurStopIndex, 9);
    // Stop 10, column 1: 10 * 100 + 1.
    EXPECT_EQ(box(1).toInt(), 1001);
    click(panel().Command2[1]);
    EXPECT_EQ(data().CurStopIndex, 9);
    click(panel().Command2[0]);
    EXPECT_EQ(data().CurStopIndex, 8);
    EXPECT_EQ(shownName(), QStringLiteral("停留所9"));
}

// The late-night switch doubles the fares, but only a refresh writes boxes. Stop 1 keeps 101 after
// the switch, and the step to stop 2 shows 2 * 201 = 402.
TEST_F(PanelTest, LateNightShowsAtTheNextRefreshOnly)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    panel().Check2->setChecked(true);
    EXPECT_EQ(box(1).toInt(), 101);
    click(panel().Command2[1]);
    EXPECT_EQ(box(1).toInt(), 402);
}

// Display clear empties the board and locks entry and stepping, while the settings, the version
// box, the preview and the switch itself stay usable. Turning it off has to bring back the same
// stop and unlock the panel.
TEST_F(PanelTest, DisplayClearBlanksAndLocksThenRestores)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("2"));
    click(panel().Command1[1]);
    frmCtl &p = panel();

    click(p.Check1);
    EXPECT_TRUE(p.Check1->isChecked());
    EXPECT_EQ(box(5).toString(), QString());
    EXPECT_EQ(shownName(), QString());
    for (QWidget *w : {static_cast<QWidget *>(p.Frame1[0]), static_cast<QWidget *>(p.Frame1[1]),
             static_cast<QWidget *>(p.Command2[0]), static_cast<QWidget *>(p.Command2[1]),
             static_cast<QWidget *>(p.Frame6)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : {static_cast<QWidget *>(p.Command4), static_cast<QWidget *>(p.Command8),
             static_cast<QWidget *>(p.Check4), static_cast<QWidget *>(p.Check1),
             static_cast<QWidget *>(p.Frame2)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // Switched while the board is blank, so nothing shows it yet. The refresh on leaving display
    // clear applies it: box 5 of stop 2 becomes 2 * 205 = 410.
    p.Check2->setChecked(true);
    click(p.Check1);
    for (QWidget *w : {static_cast<QWidget *>(p.Frame1[0]), static_cast<QWidget *>(p.Frame1[1]),
             static_cast<QWidget *>(p.Command2[0]), static_cast<QWidget *>(p.Command2[1]),
             static_cast<QWidget *>(p.Frame6)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Unlocked, the keypad enters digits again.
    click(p.CommandButton1[10]);
    click(p.CommandButton1[7]);
    EXPECT_EQ(p.Label2[0]->text(), QStringLiteral("7"));
    EXPECT_FALSE(p.grpM_Tape->isEnabled()); // no speech engine
    EXPECT_EQ(box(5).toInt(), 2 * 205);
    // Boxes below the starting section stay blank: no refresh writes them.
    EXPECT_EQ(box(1).toString(), QString());
    EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
}

TEST_F(PanelTest, EntryPanelsSwapOnADoubleClick)
{
    frmCtl &p = panel();
    // The panel a user sees at a point: the top-level child of the window there.
    auto frontAt = [&p](QPoint point) {
        QWidget *w = p.childAt(point);
        while (w && w->parentWidget() != &p)
            w = w->parentWidget();
        return w;
    };
    // Taken from the keypad panel and used for both, since the list panel covers the same place
    // when it is in front.
    const QPoint inside = p.Frame1[1]->geometry().center();
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);
    // The point is a spot on the bare panel. A double-click that lands on a control may be taken
    // by that control and would then not swap the panels.
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    EXPECT_EQ(p.EntryPanel, 1);
    EXPECT_EQ(frontAt(inside), p.Frame1[0]);
    QTest::mouseDClick(p.Frame1[0], Qt::LeftButton, {}, QPoint(129, 150));
    EXPECT_EQ(p.EntryPanel, 0);
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);

    // A double-click on the route display is no double-click on the panel.
    QTest::mouseDClick(p.Label2[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(p.EntryPanel, 0);
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);
}

TEST_F(PanelTest, AnyDoubleClickOnTheListPanelThatNoListTakesSwapsBack)
{
    frmCtl &p = panel();
    // Brings the lists to the front before each try, because a successful try puts the keypad
    // back. A failed ASSERT in here leaves the lambda only.
    const auto toLists = [&p] {
        QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
        ASSERT_EQ(p.EntryPanel, 1);
    };
    EXPECT_FALSE(p.Frame1[0]->toolTip().isEmpty());
    for (QLabel *heading : {p.Label5, p.Label6, p.Label7}) {
        SCOPED_TRACE(heading->text().toStdString());
        toLists();
        // A heading covers part of the panel, yet a double-click on it must count as one on the
        // panel, unlike one on the keypad's route display.
        QTest::mouseDClick(heading, Qt::LeftButton, {}, heading->rect().center());
        EXPECT_EQ(p.EntryPanel, 0);
        EXPECT_TRUE(p.Frame1[1]->isVisible());
    }
    // A double-click on a list picks a digit and stays there.
    toLists();
    QListWidget *section = p.List3[0];
    QTest::mouseDClick(section->viewport(), Qt::LeftButton, {},
        section->visualItemRect(section->item(4)).center());
    EXPECT_EQ(p.EntryPanel, 1);
    EXPECT_EQ(section->currentRow(), 4);
}

TEST_F(PanelTest, PreviewToggleWidensThePanel)
{
    frmCtl &p = panel();
    // At its start in the bottom-right corner, the wider panel moves left
    // just enough to stay whole on its screen.
    const QRect area = p.screen()->availableGeometry();
    const QRect start = p.frameGeometry();
    ASSERT_EQ(start.right(), area.right());
    click(p.Check4);
    EXPECT_EQ(p.width(), 600);
    // The right edge stays put, so the added width goes to the left. The top edge must not move at
    // all.
    EXPECT_EQ(p.frameGeometry().right(), area.right());
    EXPECT_EQ(p.frameGeometry().top(), start.top());
    EXPECT_TRUE(area.contains(p.frameGeometry()));
    const QPoint opened = p.pos();
    EXPECT_EQ(p.Check4->text(), QStringLiteral("<<"));
    EXPECT_EQ(p.Check4->toolTip(), QStringLiteral("整理券プレビューを隠します"));
    click(p.Check4);
    // From 600 back to 359 the window loses 241 pixels on its right side, with the position
    // unchanged.
    EXPECT_EQ(p.width(), 359);
    EXPECT_EQ(p.pos(), opened); // closing leaves it where it is
    EXPECT_EQ(p.Check4->text(), QStringLiteral(">>"));
    EXPECT_EQ(p.Check4->toolTip(), QStringLiteral("整理券プレビューを開きます"));
    // Closed, every button of the right column lies inside the window.
    for (QWidget *w : {static_cast<QWidget *>(p.Command4), static_cast<QWidget *>(p.Command8),
             static_cast<QWidget *>(p.Frame2), static_cast<QWidget *>(p.Check4)})
        EXPECT_LE(w->geometry().right(), p.width() - 1) << w->objectName().toStdString();
    EXPECT_GE(p.picSeirikenPrev->x(), 359);
    // The strip the closed width adds at the right is the panel's own face.
    const QImage face = p.grab().toImage();
    const QColor panelFace = p.palette().color(QPalette::Window);
    // Looks at each column between the initial and the closed width and at every seventh row,
    // which is enough to find a stray control or a strip left unpainted.
    for (int x = frmCtl::InitialWidth; x < 359; ++x)
        for (int y = 0; y < p.height(); y += 7)
            ASSERT_EQ(face.pixelColor(x, y), panelFace) << x << "," << y;

    // Away from the screen's edge the panel widens where it stands.
    p.move(area.topLeft());
    click(p.Check4);
    EXPECT_EQ(p.pos(), area.topLeft());
    click(p.Check4);
}

// Checks that both sliders reach the name column, first with their starting values and then after
// a change, and that the labels beside them follow.
TEST_F(PanelTest, SlidersSetBothScrollPropertiesOnEveryChange)
{
    frmCtl &p = panel();
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    // From the first picture on, the column runs at what the sliders show.
    EXPECT_EQ(p.Label1[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(p.Label1[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(chimei->Speed(), 1);
    EXPECT_EQ(chimei->ScrollStartWait(), 0);

    // A click left of each thumb moves it left: up by a page.
    for (int i = 0; i < 2; ++i) {
        // The bar runs backwards, with its larger values on the left, so the page area left of the
        // thumb raises the value: 1 + 100 = 101 for the speed and 0 + 250 = 250 for the wait.
        auto *bar = qobject_cast<MirroredScrollBar *>(p.HScroll1[i]);
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(
            bar, Qt::LeftButton, {}, bar->controlRect(QStyle::SC_ScrollBarSubPage).center());
    }
    EXPECT_EQ(p.Label1[0]->text(), QStringLiteral("101"));
    EXPECT_EQ(p.Label1[0]->accessibleDescription(), QStringLiteral("101"));
    EXPECT_EQ(p.Label1[1]->text(), QStringLiteral("250"));
    EXPECT_EQ(chimei->Speed(), 101);
    EXPECT_EQ(chimei->ScrollStartWait(), 250);
    EXPECT_EQ(p.HScroll1[0]->maximum(), 2000);
    EXPECT_EQ(p.HScroll1[0]->minimum(), 1);
    EXPECT_EQ(p.HScroll1[1]->minimum(), 0);
    EXPECT_EQ(p.HScroll1[1]->maximum(), 3000);
}

// Presses each arrow and each page area of both bars and compares the value as well as the thumb's
// place, because on a mirrored bar one could be right and the other reversed.
TEST_F(PanelTest, EachArrowAndPageMovesTheThumbTowardsItsOwnSide)
{
    frmCtl &p = panel();
    struct Case
    {
        const char *what;
        QStyle::SubControl control;
        // The arrows are pressed 100 times, as one single step may move the thumb by less than a
        // pixel. One press is enough for a page.
        int presses;
        bool leftward;
    } cases[] = {
        {"left arrow", QStyle::SC_ScrollBarSubLine, 100, true},
        {"right arrow", QStyle::SC_ScrollBarAddLine, 100, false},
        {"left of the thumb", QStyle::SC_ScrollBarSubPage, 1, true},
        {"right of the thumb", QStyle::SC_ScrollBarAddPage, 1, false},
    };
    for (int i = 0; i < 2; ++i) {
        auto *bar = qobject_cast<MirroredScrollBar *>(p.HScroll1[i]);
        ASSERT_NE(bar, nullptr);
        // Starting halfway leaves room on both sides: 1000 on the bar from 1 to 2000 and 1500 on
        // the one from 0 to 3000. The value is set again before each case, so the cases do not
        // build on each other.
        const int middle = (bar->minimum() + bar->maximum()) / 2;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(i) + " " + c.what);
            bar->setValue(middle);
            const int thumbBefore = bar->controlRect(QStyle::SC_ScrollBarSlider).center().x();
            for (int n = 0; n < c.presses; ++n)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->controlRect(c.control).center());
            // With one press the expected change is a page, otherwise the number of presses times
            // the single step. On the first bar a page to the left gives 1000 + 100 = 1100 and one
            // to the right 900.
            const int step = c.presses == 1 ? bar->pageStep() : c.presses * bar->singleStep();
            // Left is the larger value.
            EXPECT_EQ(bar->value(), middle + (c.leftward ? step : -step));
            const int thumbAfter = bar->controlRect(QStyle::SC_ScrollBarSlider).center().x();
            if (c.leftward)
                EXPECT_LT(thumbAfter, thumbBefore);
            else
                EXPECT_GT(thumbAfter, thumbBefore);
            EXPECT_EQ(p.Label1[i]->text(), QString::number(bar->value()));
        }
        // The keys go the way they point as well.
        bar->setValue(middle);
        QTest::keyClick(bar, Qt::Key_Left);
        EXPECT_EQ(bar->value(), middle + bar->singleStep());
        // One key to the left and two to the right end one single step below the middle, so both
        // directions are tested from a value other than the start.
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->value(), middle - bar->singleStep());
    }
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    EXPECT_EQ(chimei->Speed(), p.HScroll1[0]->value());
    EXPECT_EQ(chimei->ScrollStartWait(), p.HScroll1[1]->value());
}

TEST_F(PanelTest, VersionBoxHasFiveLines)
{
    QString shown;
    qint32 kind = 0;
    // Stands in for the version dialog and runs while it would be open, which is the moment to see
    // that the board is locked. It refers to local variables, so it is taken out again right after
    // the click.
    setCall_dlg110Handler([&](QWidget *, qint32 k, const QString &text) {
        kind = k;
        shown = text;
        EXPECT_FALSE(app->board().isEnabled());
    });
    // The last line ends in a year taken from the clock, so the clock is fixed to make it 2031.
    SystemClock::setFixedNow(QDateTime(QDate(2031, 5, 6), QTime(9, 0)));
    click(panel().Command8);
    setCall_dlg110Handler({});
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(app->board().isEnabled());
    const QStringList lines = shown.split(QStringLiteral("\r\n"));
    // Splitting after the fifth CR LF leaves an empty sixth part.
    ASSERT_EQ(lines.size(), 6); // five lines, each ended by CR LF
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("型番：")));
    EXPECT_EQ(lines[1],
        QStringLiteral("バージョン：%1.%2.%3")
            .arg(KIREVO_VERSION_MAJOR)
            .arg(KIREVO_VERSION_MINOR)
            .arg(KIREVO_VERSION_PATCH));
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("2031")));
}

TEST_F(PanelTest, TheStepSoundFollowsTheChosenColumnOfTheNewStop)
{
    // Column 150 of stops 2 ... 5 holds 1, 2, 0 and 4.
    QByteArray bytes = routeBytes(5);
    const qint16 codes[] = {0, 1, 2, 0, 4};
    // Walks the file to each stop's last fare. After the two-byte count, a stop is a two-byte name
    // length with the low byte first, the name, two more bytes and 150 fares of two bytes. Column
    // 150 therefore starts 149 * 2 = 298 bytes into the fares.
    qsizetype at = 2;
    for (int n = 1; n <= 5; ++n) {
        // The bytes pass through quint8 because char may be signed, and a length byte above 127
        // would otherwise turn negative.
        const int nameLength = quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
        const qsizetype fare150 = at + 2 + nameLength + 2 + 149 * 2;
        bytes[fare150] = char(codes[n - 1]);
        // The high byte needs clearing too. Stop 2 held 350 there, 0x015E, so writing the low byte
        // alone would leave 0x0101 = 257 instead of 1.
        bytes[fare150 + 1] = 0;
        at += 2 + nameLength + 2 + 300;
    }
    writeRoute(QStringLiteral("1.hy3"), bytes);
    frmOption &o = options();
    o.Option2[1]->setValue(-1);
    // The list index counts from 0, so 149 chooses column 150.
    o.Combo1->setCurrentIndex(149);
    const QString one = soundFile(QStringLiteral("one.wav"));
    const QString two = soundFile(QStringLiteral("two.wav"));
    o.txtSelectSound[8]->setText(one);
    o.txtSelectSound[9]->setText(two);
    o.txtSelectSound[10]->setText(soundFile(QStringLiteral("three.wav")));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);

    plays.clear();
    for (int i = 0; i < 4; ++i)
        click(panel().Command2[1]);
    // Four steps but two sounds: stop 2 holds 1 and stop 3 holds 2, while the 0 of stop 4 and the
    // 4 of stop 5 have no sound. The third file is never asked for.
    EXPECT_EQ(plays, (QList<ListeningDevice::Play> {{alias, one, false}, {alias, two, false}}));
    EXPECT_EQ(shownName(), QStringLiteral("停留所5")); // the board moved on every press
    click(panel().Command2[1]); // the end: no sound
    EXPECT_EQ(plays.size(), 2);

    // One sound always, played to its end before the board changes.
    o.Option2[0]->setValue(-1);
    o.Option6[0]->setValue(-1);
    const QString always = soundFile(QStringLiteral("always.mid"));
    o.txtSelectSound[7]->setText(always);
    plays.clear();
    click(panel().Command2[0]);
    EXPECT_EQ(plays, (QList<ListeningDevice::Play> {{alias, always, true}}));
}

TEST_F(PanelTest, KeysAndListsPlayTheirSoundsOnS1)
{
    const QString key = soundFile(QStringLiteral("key.wav"));
    const QString route = soundFile(QStringLiteral("route.wav"));
    options().txtSelectSound[1]->setText(key);
    options().txtSelectSound[0]->setText(route);
    click(panel().CommandButton1[10]);
    click(panel().CommandButton1[3]);
    QTest::mouseDClick(panel().Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    pickDigit(panel().List2[0], 1);
    pickDigit(panel().List3[0], 1);
    const QString s1 = app->sound().aliasOf(QStringLiteral("S1"));
    // The route key and the digit key both play the key sound, as does a pick in a route list; a
    // pick in a section list plays the route sound. None of them waits.
    EXPECT_EQ(plays,
        (QList<ListeningDevice::Play> {
            {s1, key, false}, {s1, key, false}, {s1, key, false}, {s1, route, false}}));
}

TEST_F(PanelTest, TheBacklightReportsAPanelThatIsNotAPicture)
{
    const QString bogus = dir.filePath(QStringLiteral("panel.bmp"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closed by hand because f lives until the end of the test, and the picture has to be on disk
    // when the backlight button loads it.
    f.close();
    frmOption &o = options();
    o.Option3[1]->setValue(-1);
    o.Option3[2]->setValue(-1);
    o.txtSelectPanel[1]->setText(bogus);
    const QImage before = app->board().picture();
    panel().Option4[1]->click();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_EQ(box.title, QStringLiteral("エラー"));
    EXPECT_EQ(box.icon, MessageBox::Critical);
    EXPECT_TRUE(box.text.endsWith(
        QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。")));
    // The failure leaves the old picture in place, but the number labels still change to the
    // colour of the chosen state.
    EXPECT_EQ(app->board().picture(), before);
    EXPECT_EQ(app->board().lblSeiriNum(7)->palette().color(QPalette::WindowText),
        QColor(0xC0, 0xFF, 0xC0));
}

TEST_F(PanelTest, ThePreviewCopiesToTheClipboard)
{
    frmCtl &p = panel();
    click(p.Check4);
    p.picSeirikenPrev->image().fill(Qt::red);
    // A left press opens nothing; a right press opens the copy menu.
    QTest::mousePress(p.picSeirikenPrev, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(p.picSeirikenPrev, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(p.MnuHide->isVisible());
    // The menu is visible after the press alone, and the press returns with it open, so the next
    // click can go to an entry of the menu.
    QTest::mousePress(p.picSeirikenPrev, Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(p.MnuHide->isVisible());
    QTest::mouseClick(
        p.MnuHide, Qt::LeftButton, {}, p.MnuHide->actionGeometry(p.MnuHideCopy).center());
    EXPECT_FALSE(p.MnuHide->isVisible());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(PanelTest, ThePreviewsMenuOpensFromTheKeyboardToo)
{
    frmCtl &p = panel();
    click(p.Check4);
    // Runs one way of asking for the menu and tells whether it opened. The menu is hidden before
    // and after, so one try cannot pass on what another left open.
    const auto opensMenu = [&](const std::function<void()> &ask) {
        p.MnuHide->hide();
        ask();
        const bool shown = p.MnuHide->isVisible();
        // It opens over the preview, not wherever the mouse happens to be.
        if (shown) {
            EXPECT_TRUE(p.picSeirikenPrev->rect().contains(
                p.picSeirikenPrev->mapFromGlobal(p.MnuHide->geometry().topLeft())));
        }
        p.MnuHide->hide();
        return shown;
    };
    EXPECT_NE(p.picSeirikenPrev->focusPolicy() & Qt::TabFocus, 0);
    // The menu key reaches the pane as the window system's menu request.
    EXPECT_TRUE(opensMenu([&] {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
            p.picSeirikenPrev->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(p.picSeirikenPrev, &request);
    }));
    EXPECT_TRUE(
        opensMenu([&] { QTest::keyClick(p.picSeirikenPrev, Qt::Key_F10, Qt::ShiftModifier); }));
    // F10 without Shift must leave the menu closed; the combination opens it, not the key.
    EXPECT_FALSE(opensMenu([&] { QTest::keyClick(p.picSeirikenPrev, Qt::Key_F10); }));
}

TEST_F(PanelTest, EveryRefreshClearsThePreviewEvenWhenItIsOff)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    // Red stands for an old drawing. The preview was never opened in this test, and one step must
    // still paint it white.
    panel().picSeirikenPrev->image().fill(Qt::red);
    click(panel().Command2[1]);
    EXPECT_EQ(panel().picSeirikenPrev->image().pixelColor(3, 3), QColor(Qt::white));
}

TEST_F(PanelTest, TheSettingsButtonLocksBothWindowsAndDrawsTheStopAgain)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("2"));
    click(panel().Command1[1]);
    app->board().ChimeiCtl()->SetChimei(QString()); // so that only a redraw shows it
    bool lockedWhileOpen = false;
    // Queued before the click for the same reason as in inOptions(): the click returns only when
    // the dialog has closed, so the lock must be looked at from within the dialog's loop.
    QTimer::singleShot(0, [&] {
        lockedWhileOpen = !app->board().isEnabled() && !panel().isEnabled();
        options().findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    });
    click(panel().Command4);
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_FALSE(options().isVisible());
    EXPECT_TRUE(app->board().isEnabled());
    EXPECT_TRUE(panel().isEnabled());
    EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
}

// Runs the same round of switches by mouse, by space key and through accessibility. Every round
// turns each switch back and returns to stop 2, so the next way starts from the same state.
TEST_F(PanelTest, ClickKeyAndAssistiveToggleRunTheSameHandler)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(4));
    setRoute(QStringLiteral("1"), QStringLiteral("2"));
    frmCtl &p = panel();
    const QColor on1(0xC0, 0xFF, 0xC0);
    const QColor off(0xFF, 0xFF, 0xFF);

    struct Way
    {
        const char *name;
        std::function<void(QAbstractButton *)> toggle;
    } ways[] = {
        {"mouse",
            [](QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, 8)); }},
        {"space key", [](QAbstractButton *b) { QTest::keyClick(b, Qt::Key_Space); }},
        {"assistive technology", [](QAbstractButton *b) { toggleByAssistiveTechnology(b); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Display clear blanks and locks, and restores the current stop.
        way.toggle(p.Check1);
        EXPECT_TRUE(p.Check1->isChecked());
        EXPECT_EQ(shownName(), QString());
        EXPECT_EQ(box(5).toString(), QString());
        EXPECT_FALSE(p.Frame1[1]->isEnabled());
        EXPECT_FALSE(p.Command2[1]->isEnabled());
        way.toggle(p.Check1);
        EXPECT_FALSE(p.Check1->isChecked());
        EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
        EXPECT_EQ(box(5).toInt(), 205);
        EXPECT_TRUE(p.Frame1[1]->isEnabled());

        // The preview toggle.
        way.toggle(p.Check4);
        EXPECT_EQ(p.width(), frmCtl::PreviewOpenWidth);
        EXPECT_EQ(p.Check4->text(), QStringLiteral("<<"));
        way.toggle(p.Check4);
        EXPECT_EQ(p.width(), frmCtl::PreviewClosedWidth);
        EXPECT_EQ(p.Check4->text(), QStringLiteral(">>"));

        // The backlight.
        way.toggle(p.Option4[1]);
        EXPECT_TRUE(p.Option4[1]->isChecked());
        EXPECT_EQ(labelColour(9), on1);
        way.toggle(p.Option4[0]);
        EXPECT_EQ(labelColour(9), off);

        // Late-night fare shows at the next step.
        way.toggle(p.Check2);
        EXPECT_TRUE(p.Check2->isChecked());
        click(p.Command2[1]);
        // Stop 3 at the doubled fare, 2 * 305 = 610. Switching back and stepping back gives the
        // plain 205 of stop 2.
        EXPECT_EQ(box(5).toInt(), 2 * 305);
        way.toggle(p.Check2);
        click(p.Command2[0]);
        EXPECT_EQ(box(5).toInt(), 205);
    }
}

// Lets a second press arrive while a step waits for its sound, and checks that the name and the
// boxes end up belonging to the same stop, or are both blank.
TEST_F(PanelTest, AStepOvertakenInsideARefreshKeepsNameAndFaresTogether)
{
    // A 4-stop route set at stop 1, with a step sound played to its end.
    writeRoute(QStringLiteral("1.hy3"), routeBytes(4));
    setRoute(QStringLiteral("1"), QStringLiteral("1"));
    options().Option2[0]->setValue(-1);
    options().Option6[0]->setValue(-1);
    options().txtSelectSound[7]->setText(soundFile(QStringLiteral("step.wav")));

    struct Case
    {
        const char *what;
        std::function<QWidget *()> second;
        QString name;
        QString box1;
    } cases[] = {
        {"a second step", [this] { return static_cast<QWidget *>(panel().Command2[1]); },
            QStringLiteral("停留所3"), QStringLiteral("301")},
        {"a display clear", [this] { return static_cast<QWidget *>(panel().Check1); }, QString(),
            QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // While the first step's sound plays, the second press waits in the queue.
        int played = 0;
        QString nameDuringSound;
        qint16 boxDuringSound = 0;
        onPlay = [&](const ListeningDevice::Play &play) {
            // Reacts to the first waited sound only. The second step plays a sound as well, and
            // answering that one too would queue a third press.
            if (!play.wait || played++ > 0)
                return;
            nameDuringSound = shownName();
            boxDuringSound = qint16(box(1).toInt());
            postClick(c.second());
        };
        const int before = data().CurStopIndex;
        click(panel().Command2[1]);
        onPlay = {};
        // The board changed only after the sound.
        EXPECT_EQ(nameDuringSound, QStringLiteral("停留所%1").arg(before + 1));
        EXPECT_EQ(boxDuringSound, 100 * (before + 1) + 1);
        // Nothing processes events between the click and these checks, so the queued press must be
        // done by the time the click returns. Two steps from stop 1 give stop 3 with 301.
        EXPECT_EQ(shownName(), c.name);
        EXPECT_EQ(box(1).toString(), c.box1);
        // Back to stop 1 for the next case.
        if (panel().Check1->isChecked())
            click(panel().Check1);
        while (data().CurStopIndex > 0)
            click(panel().Command2[0]);
    }
}

// Three names that look right in a folder listing: 12 is a FIFO, 13 a proper file with its ending
// in capitals, and 14 a directory. Only 13 may load; the others count as no data.
TEST_F(PanelTest, OnlyARegularFareFileIsFoundWhateverTheCaseOfItsName)
{
    writeRoute(QStringLiteral("13.HY3"), routeBytes(3));
    // A FIFO where the file should be would block the open for ever.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("12.hy3"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("14.hy3")));

    struct Case
    {
        const char *route;
        bool found;
    } cases[] = {{"12", false}, {"13", true}, {"14", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        MessageBox::clearTestState();
        setRoute(QString::fromLatin1(c.route), QStringLiteral("1"));
        if (c.found) {
            EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
            EXPECT_EQ(data().StopCount, 3);
            EXPECT_EQ(shownName(), QStringLiteral("停留所1"));
        } else {
            ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
            EXPECT_EQ(MessageBox::shownBoxes().front().text,
                QStringLiteral("指定した系統のデータがありません..."));
        }
    }
}

TEST_F(PanelTest, TheBacklightHandlerColoursTheLabelsForAStateThatDoesNotExist)
{
    frmCtl &p = panel();
    clickOption(p.Option4[1]);
    const QImage picture = app->board().picture();
    // Red belongs to no backlight state, so labels that the handler fails to colour again stand
    // out. The states are 0 to 2, which makes 3 invalid.
    app->board().setLabelColour(Qt::red);
    MessageBox::clearTestState();
    // The options' application calls the handler with an index of its own.
    p.Option4_Click(3);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes().front().title, QStringLiteral("エラー"));
    EXPECT_EQ(app->board().picture(), picture);
    // The labels take the colour of the state the panel is set to.
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(labelColour(i), QColor(0xC0, 0xFF, 0xC0)) << i;
}

TEST_F(PanelTest, EachBacklightStateShowsItsOwnUserPanelOnlyWhenSetIndividually)
{
    // One picture per state, each of its own colour.
    const QColor colours[3] = {Qt::darkBlue, Qt::darkGreen, Qt::darkMagenta};
    QString files[3];
    for (int i = 0; i < 3; ++i) {
        files[i] = dir.filePath(QStringLiteral("panel%1.png").arg(i));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(files[i], "PNG"));
    }
    // The buttons that offer a user's own panel do not follow the order of the states: Option3[6]
    // belongs to state 0, Option3[2] to state 1 and Option3[5] to state 2.
    const int userPanelChoice[3] = {6, 2, 5};
    inOptions([&](frmOption &o) {
        // The per-state choices are offered only once "個別に設定する" is set.
        press(o.Option3[1]);
        for (int i = 0; i < 3; ++i) {
            o.txtSelectPanel[i]->setText(files[i]);
            press(o.Option3[userPanelChoice[i]]);
        }
    });
    frmCtl &p = panel();
    const QImage builtIn = app->board().imgRes(0);
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE(i);
        clickOption(p.Option4[i]);
        // Each picture has a single colour, so one pixel from the middle of the face tells which
        // one is drawn, whatever its scaling.
        EXPECT_EQ(app->board().face().pixelColor(20, 15), colours[i]);
    }
    // "内蔵しているパネルを自動で割り当てる" gives the built-in panels back.
    inOptions([](frmOption &o) { press(o.Option3[0]); });
    // The loop above ended on state 0, so starting with 1 makes each click a change of state.
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE(i);
        clickOption(p.Option4[i]);
        EXPECT_EQ(app->board().picture(), builtIn);
    }
}

// Sends stop order, ticket number, route number and one chosen fare column to boxes 10 to 13. The
// neighbours 9 and 14 must keep their fares, 209 and 214 at stop 2.
TEST_F(PanelTest, InformationNumbersGoToTheirChosenBoxes)
{
    writeRoute(QStringLiteral("7.hy3"), routeBytes(4));
    inOptions([](frmOption &o) {
        for (int i = 0; i < 4; ++i)
            press(o.Check3[i]);
        pick(o.Combo4[0], QStringLiteral("10"));
        pick(o.Combo4[1], QStringLiteral("11"));
        pick(o.Combo4[2], QStringLiteral("12"));
        pick(o.Combo4[3], QStringLiteral("13"));
        pick(o.Combo4[4], QStringLiteral("150"));
    });
    setRoute(QStringLiteral("007"), QStringLiteral("1"));
    click(panel().Command2[1]);
    EXPECT_EQ(box(10).toInt(), 2); // stop order
    EXPECT_EQ(box(11).toInt(), 2); // ticket number of stop 2
    EXPECT_EQ(box(12).toString(), QStringLiteral("007")); // the route as entered
    EXPECT_EQ(box(13).toInt(), 350); // column 150 of stop 2
    EXPECT_EQ(box(9).toInt(), 209); // the others keep their fares
    EXPECT_EQ(box(14).toInt(), 214);

    // Counting from zero shifts only the stop order.
    inOptions([](frmOption &o) { press(o.Check3[4]); });
    click(panel().Command2[1]);
    // Now at stop 3: the order counted from zero is 2, while the ticket number stays 3.
    EXPECT_EQ(box(10).toInt(), 2);
    EXPECT_EQ(box(11).toInt(), 3);
}

TEST_F(PanelTest, RouteSettingFixesTheTicketDateItsOptionChooses)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    SystemClock::setFixedNow(QDateTime(QDate(2031, 5, 6), QTime(9, 0)));
    // Read before any dialog opens; it is the text the third choice has to copy.
    const QString fixed = options().Label10->text();
    struct Case
    {
        int option;
        QString date;
    } cases[] = {{0, QStringLiteral("05-06-2031")}, {1, QStringLiteral("05-06-2031")}, {2, fixed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        inOptions([&](frmOption &o) {
            // The date choices are offered only while the preview is in use.
            if (!o.chkUseSeiriPrev->isChecked())
                press(o.chkUseSeiriPrev);
            press(o.Option4[c.option]);
        });
        // Emptied so that the date compared below can only come from this route setting and not
        // from the case before.
        panel().TicketDate.clear();
        setRoute(QStringLiteral("1"), QStringLiteral("1"));
        EXPECT_EQ(panel().TicketDate, c.date);
    }
}

namespace {

using PanelFaceTest = SeamedTest;

} // namespace

TEST_F(PanelFaceTest, ThePanelDrawsInTheBoardsJapaneseFaceWhateverTheDesktopFont)
{
    const QFont desktop = QApplication::font();
    // The odd font has to be in place while the windows are built and started. It is put back
    // before the first check, so a failure cannot carry it into other tests.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
    auto app = std::make_unique<KirevoApp>();
    app->setExitHandler([] {});
    app->start();
    QApplication::setFont(desktop);
    frmCtl &p = app->panel();
    for (QWidget *w :
        std::initializer_list<QWidget *> {p.grpM_Tape, p.cmdTapeNext, p.Command1[1]}) {
        EXPECT_EQ(w->font().family(), Fonts::installedFace(Fonts::pGothic()))
            << w->objectName().toStdString();
        EXPECT_EQ(w->font().pixelSize(), 12) << w->objectName().toStdString();
    }
    EXPECT_EQ(p.Label2[0]->font().family(), Fonts::installedFace(Fonts::pGothic()));
    EXPECT_EQ(p.Label2[0]->font().pixelSize(), 15);
    EXPECT_TRUE(p.Label2[0]->font().bold());
    // Where the P Gothic counterpart is installed, the panel's Japanese
    // captions come from it and need no other Japanese face.
    if (QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))) {
        // QFontInfo names the font that is really used, while font() above merely tells what was
        // asked for.
        EXPECT_EQ(QFontInfo(p.grpM_Tape->font()).family(), QStringLiteral("IPAPGothic"));
    }
}

// Presses the reset and then picks another digit while a step is still waiting for its sound. The
// reset must see the digits as they stood before the pick, so 00012 and not 00013.
TEST_F(PanelTest, InputMadeDuringARefreshRunsAfterItInTheOrderMade)
{
    // Route 12 set on the lists at stop 1, with a step sound played to its end.
    writeRoute(QStringLiteral("12.hy3"), routeBytes(4));
    frmCtl &p = panel();
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    const char *route = "00012";
    for (int k = 0; k < 5; ++k)
        pickDigit(p.List2[k], route[k] - '0');
    pickDigit(p.List3[2], 1);
    click(p.Command1[0]);
    ASSERT_EQ(data().RouteNoText, QStringLiteral("00012"));
    options().Option2[0]->setValue(-1);
    options().Option6[0]->setValue(-1);
    const QString stepSound = soundFile(QStringLiteral("step.wav"));
    options().txtSelectSound[7]->setText(stepSound);
    const QString resetSound = soundFile(QStringLiteral("reset.wav"));
    options().txtSelectSound[0]->setText(resetSound);

    // While the step's sound plays the driver presses reset and then picks
    // another last digit, for route 13, which has no file.
    QListWidget *last = p.List2[4];
    const QPointF at = last->visualItemRect(last->item(3)).center();
    // Stays -1 if the reset's sound is never heard. A depth of 0 means that no refresh was running
    // when the reset was handled.
    int resetDepth = -1;
    onPlay = [&](const ListeningDevice::Play &play) {
        if (play.file == resetSound)
            resetDepth = p.refreshDepth();
        if (play.file != stepSound)
            return;
        postClick(p.Command1[0]);
        // Posted by hand rather than with postClick(), because the click has to hit the row of
        // digit 3 and not a fixed corner of the list.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(last->viewport(),
                new QMouseEvent(type, at, last->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier));
        }
    };
    click(p.Command2[1]);
    onPlay = {};

    // The reset ran after the step's refresh, not inside it, and read the
    // digits as they were when it was pressed; the later pick came after it.
    EXPECT_EQ(resetDepth, 0);
    // A message would mean that the reset read the new digit and looked for route 13. The index
    // back at 0 shows that the reset ran after the step to the second stop.
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(data().RouteNoText, QStringLiteral("00012"));
    EXPECT_EQ(data().CurStopIndex, 0);
    EXPECT_EQ(shownName(), QStringLiteral("停留所1"));
    EXPECT_EQ(last->currentRow(), 3);
}

TEST_F(PanelTest, InputMadeWhileARouteSettingShowsItsMessageRunsAfterTheBoxCloses)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(5));
    setRoute(QStringLiteral("1"), QStringLiteral("1"));
    keypad(QStringLiteral("1"), QStringLiteral("9")); // refused: the route has five stops

    // A real box, whose own loop runs while it is open.
    MessageBox::setTestMode(false);
    // Puts test mode back on each way out, including a failed ASSERT, so that later tests do not
    // open real boxes and wait.
    const auto testMode = qScopeGuard([] { MessageBox::setTestMode(true); });
    bool boxSeen = false;
    qint16 stopWhileOpen = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Set only once a real box was found. Without it the checks on the steps could pass
        // although the input never met an open box.
        boxSeen = true;
        // Two steps pressed on the panel behind the box, and delivered.
        postClick(panel().Command2[1]);
        postClick(panel().Command2[1]);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Expected to be 0: both presses have been delivered to the panel, but they are held back
        // while the route setting is still showing its message. After the box closes they move the
        // index from 0 to 2.
        stopWhileOpen = data().CurStopIndex;
        // The box still takes its own keys.
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Should the box not close, the test fails instead of waiting for ever.
    QTimer::singleShot(5000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    click(panel().Command1[1]);

    ASSERT_TRUE(boxSeen);
    EXPECT_EQ(stopWhileOpen, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Neither press was lost.
    EXPECT_EQ(data().CurStopIndex, 2);
    EXPECT_EQ(shownName(), QStringLiteral("停留所3"));
}

// The message itself stays short, and the detail tells where the program looked. The third case
// leaves the folder empty, in which case the search goes to the current directory and the detail
// says so.
TEST_F(PanelTest, ARefusedRouteSaysWhichFileAndFolderInItsDetail)
{
    writeRoute(QStringLiteral("2.hy3"), routeBytes(0));
    // The detail shows absolute paths with the platform's separators, so the expected text is
    // built the same way.
    const QString folder = QDir::toNativeSeparators(QDir(dir.path()).absolutePath());
    struct Case
    {
        const char *route;
        QString fareFolder;
        QStringList detailParts;
    };
    const Case cases[] = {
        {"9", dir.path(),
            {QStringLiteral("探したファイル：%1")
                    .arg(folder + QDir::separator() + QStringLiteral("9.hy3")),
                QStringLiteral("探したフォルダー：%1").arg(folder)}},
        {"2", dir.path(),
            {QStringLiteral("運賃データファイル：%1")
                    .arg(folder + QDir::separator() + QStringLiteral("2.hy3")),
                QStringLiteral("停留所の件数：0")}},
        {"9", QString(),
            {QStringLiteral("探したフォルダー：%1")
                    .arg(QDir::toNativeSeparators(QDir::current().absolutePath())),
                QStringLiteral("作業フォルダー")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.route << " in " << c.fareFolder.toStdString());
        options().Text2[0]->setText(c.fareFolder);
        MessageBox::clearTestState();
        setRoute(QString::fromLatin1(c.route), QStringLiteral("1"));
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
        const QString &detail = MessageBox::shownBoxes().front().detail;
        for (const QString &part : c.detailParts)
            EXPECT_TRUE(detail.contains(part)) << detail.toStdString();
    }
}

TEST_F(PanelTest, ABrokenPanelPictureIsNamedInTheDetail)
{
    const QString picture = dir.filePath(QStringLiteral("broken.bmp"));
    // The helper writes any bytes under any name, here a file that has the ending of a picture but
    // not its content.
    writeRoute(QStringLiteral("broken.bmp"), "not a picture");
    inOptions([&](frmOption &o) {
        clickOption(o.Option3[1]);
        clickOption(o.Option3[2]);
        o.txtSelectPanel[1]->setText(picture);
    });
    MessageBox::clearTestState();
    clickOption(panel().Option4[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_TRUE(box.text.contains(QStringLiteral("エラーコード：481"))) << box.text.toStdString();
    // Compared as a whole, so the file, the reason and the line break between them are all fixed
    // by this test.
    EXPECT_EQ(box.detail,
        QStringLiteral("パネル画像：%1\n理由：ピクチャが不正です。")
            .arg(QDir::toNativeSeparators(picture)));
}
