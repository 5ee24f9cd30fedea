/*
 * Drives the whole application through its control panel and reads the outcome from the loaded
 * data, the fare boxes, the name display, the message boxes and the sounds played. A typical test
 * writes a route file into a temporary folder, enters route and section on the keypad, and presses
 * Command1[1] to load them; the file has to be there before that press. Command2[1] then steps
 * forward and Command2[0] back. Fares are computed from stop and ticket, so a number in a box
 * tells which stop and which column it came from.
 */
#include "Hy3Bytes.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "fare/DataIo.h"
#include "fare/frmCtl.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/SystemClock.h"
#include "platform/VersionBox.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

#include "fare/PicturePane.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A route of `stops` stops whose fare for ticket k at stop n is 100 n + k,
// named "停留所n", with ticket number n.
QByteArray routeBytes(int stops, int declaredCount = -1, int cutBytes = 0)
{
    // The count in the header is independent of the records that follow, so a file can claim more
    // than it holds: routeBytes(2, 302) announces 302 stops and carries two. The default of -1
    // writes the true number.
    QByteArray out = Hy3Bytes::le16(declaredCount < 0 ? stops : declaredCount);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {});
        // The fares sit in the last 300 bytes: ticket k pays 100 n + k.
        const qsizetype fares = rec.size() - 300;
        // 150 fares of two bytes fill the 300: ticket 1 lands at offset 0 of the block, ticket 150
        // at 298.
        for (int k = 1; k <= 150; ++k)
            rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(100 * n + k));
        out += rec;
    }
    // The cut comes off the end and leaves the header count alone. A one-digit stop takes 2 + 7 +
    // 2 + 300 = 311 bytes, so three stops and the header make 935; cutting 900 leaves 35, less
    // than one record.
    out.chop(cutBytes);
    return out;
}

// Hears every play: which file, on which channel, waiting or not.
class ListeningDevice : public SoundDevice
{
public:
    struct Play
    {
        QString alias;
        QString file;
        bool wait;
        // Lets a test compare the whole list of plays with one EXPECT_EQ, order included.
        bool operator==(const Play &) const = default;
    };
    // Keeps a reference to the caller's list, because the device itself disappears into the sound
    // object. The list must outlive the device.
    explicit ListeningDevice(QList<Play> &plays)
        : m_plays(plays)
    { }

    void close(const QString &alias) override { m_open.remove(alias); }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        // Opening an alias again replaces its path, so a play is logged with the file opened last.
        m_open.insert(alias, path);
        return true;
    }
    void play(const QString &alias, bool wait) override
    {
        // An alias that is not open is logged with an empty file name instead of being dropped, so
        // such a play still shows up in the comparison.
        m_plays.append({alias, m_open.value(alias), wait});
    }
    void stop(const QString &) override { }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    // A sound counts as over the moment it starts, and its length is 0, so no test has to wait for
    // one to end.
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }

private:
    QList<Play> &m_plays;
    QHash<QString, QString> m_open;
};

class PanelTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto sound = std::make_unique<mdlSndAPI>(std::make_unique<ListeningDevice>(plays));
        // Asked for here because the next statement moves the sound object into the application
        // and leaves this pointer null.
        alias = sound->aliasOf(QStringLiteral("S2"));
        app = std::make_unique<KirevoApp>(std::move(sound));
        app->setExitHandler([] {});
        app->start();
        // Text2[0] is the folder in which the fare files are looked up; without this the routes
        // written by writeRoute would not be found.
        options().Text2[0]->setText(dir.path());
    }

    // A failed ASSERT leaves this helper but not the test that called it. The file is closed when
    // f goes out of scope, so the bytes are on disk before the next click.
    void writeRoute(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Button 10 starts the route and button 11 the section, each dropping what was entered there
    // before. Buttons 0 to 9 carry their own digit, so both strings may hold digits only:
    // digitValue() gives -1 for anything else, which is no valid index.
    void keypad(const QString &route, const QString &section)
    {
        click(panel().CommandButton1[10]);
        for (QChar c : route)
            click(panel().CommandButton1[c.digitValue()]);
        click(panel().CommandButton1[11]);
        for (QChar c : section)
            click(panel().CommandButton1[c.digitValue()]);
    }

    // Sends a real press and release, so a disabled button does not react as it would to a direct
    // call of its slot. The point has to lie inside every button passed in.
    static void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(15, 12));
    }

    frmCtl &panel() { return app->panel(); }
    frmOption &options() { return app->options(); }
    DataIo &data() { return app->dataIo(); }
    QVariant box(int i) { return app->board().Degit(i)->Value(); }
    // The name is read from the accessible description, which spares the tests from comparing
    // painted pixels.
    QString shownName() { return app->board().ChimeiCtl()->accessibleDescription(); }

    // The file is empty. It only has to exist, since ListeningDevice notes the path and never
    // reads the content.
    QString soundFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir dir;
    QList<ListeningDevice::Play> plays;
    QString alias;
    // Declared last and so destroyed first, while the list that the sound device refers to and the
    // temporary folder still exist.
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(PanelTest, KeypadEntersRouteAndSectionWithinTheirRoom)
{
    frmCtl &p = panel();
    // Digits before the first 系統 key go to the section.
    click(p.CommandButton1[4]);
    EXPECT_EQ(p.Label2[2]->text(), QStringLiteral("4"));
    // One digit too many for each field: the route keeps five and the section three, and the
    // surplus is ignored. The 4 typed earlier is gone, or the section would read 412.
    keypad(QStringLiteral("123456"), QStringLiteral("1234"));
    EXPECT_EQ(p.Label2[0]->text(), QStringLiteral("12345"));
    EXPECT_EQ(p.Label2[2]->text(), QStringLiteral("123"));
    EXPECT_EQ(p.Label2[0]->accessibleDescription(), QStringLiteral("12345"));
    // 0 sends digits to the section, -1 to the route.
    EXPECT_EQ(p.KeyEntryMode, 0);
    click(p.CommandButton1[10]);
    EXPECT_EQ(p.KeyEntryMode, -1);
    EXPECT_EQ(p.Label2[0]->text(), QString());
}

TEST_F(PanelTest, RouteSettingRunsTheLampTestThenShowsTheStartingStop)
{
    writeRoute(QStringLiteral("12.hy3"), routeBytes(10));
    writeRoute(QStringLiteral("12tp.csv"), "a,0,0\nb,0,0\n");
    options().Text2[1]->setText(dir.path());
    keypad(QStringLiteral("00012"), QStringLiteral("3"));
    click(panel().Command1[1]);

    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    // The lamp test's pause is recorded by the fixture: one of 3000 ms.
    EXPECT_EQ(sleeps, QList<int> {3000});
    EXPECT_EQ(data().RouteNoText, QStringLiteral("00012"));
    EXPECT_EQ(data().StopCount, 10);
    // The index counts from 0, so section 3 is index 2. Stop 3 then gives 100 * 3 + 3 = 303 in box
    // 3 and 332 in box 32, while boxes 1 and 2, below the starting section, show no fare.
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

TEST_F(PanelTest, ListsEnterTheRouteDigitByDigit)
{
    writeRoute(QStringLiteral("12.hy3"), routeBytes(4));
    const char *route = "00012";
    // The rows of a list stand for the digits 0 to 9, the leftmost digit of the route being in
    // List2[0].
    for (int k = 0; k < 5; ++k)
        panel().List2[k]->setCurrentRow(route[k] - '0');
    // List3[2] holds the last digit of the section; the other two lists are left untouched and the
    // section comes to 2.
    panel().List3[2]->setCurrentRow(2);
    panel().Command1_Click(0);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(data().RouteNoText, QStringLiteral("00012"));
    EXPECT_EQ(data().StartSection, 2);
}

TEST_F(PanelTest, RefusalsShowTheirMessageAndKeepTheEarlierRoute)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(5));
    writeRoute(QStringLiteral("2.hy3"), routeBytes(0));
    writeRoute(QStringLiteral("3.hy3"), routeBytes(10));
    writeRoute(QStringLiteral("4.hy3"), routeBytes(2, 302));
    // Refused on the header count alone: 302 is over the limit although just two records follow.
    writeRoute(QStringLiteral("6.hy3"), QByteArray("\x05", 1));
    // One byte is too short for the two-byte count, and the file is reported like one with a count
    // of 0.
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
        {"7", "1", QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...")},
    };
    for (const Case &c : cases) {
        // Clears the boxes of the round before; otherwise the size check below would count them
        // too.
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
    // Ten presses from index 0 stop at 4, the last of route 1. Had the count of the refused route
    // 3 slipped in, they would have reached index 9.
    EXPECT_EQ(data().CurStopIndex, 4);
    EXPECT_EQ(shownName(), QStringLiteral("停留所5"));
}

TEST_F(PanelTest, AMissingFolderIsReportedAsSuch)
{
    options().Text2[0]->setText(dir.filePath(QStringLiteral("nowhere")));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    // The message names the folder, which sets it apart from the one for a route missing in an
    // existing folder.
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.contains(QStringLiteral("nowhere")));
}

TEST_F(PanelTest, ATruncatedFileLoadsOnlyItsCompleteStops)
{
    // Six stops counted, the last one cut short.
    writeRoute(QStringLiteral("5.hy3"), routeBytes(6, 6, 10));
    keypad(QStringLiteral("5"), QStringLiteral("1"));
    click(panel().Command1[1]);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    // Ten bytes are missing from stop 6, so the count drops from the header's 6 to 5, and stepping
    // ends at index 4.
    EXPECT_EQ(data().StopCount, 5);
    for (int i = 0; i < 8; ++i)
        click(panel().Command2[1]);
    EXPECT_EQ(data().CurStopIndex, 4);

    // Nothing complete beyond the starting section: the section is refused.
    MessageBox::clearTestState();
    // By the header, section 5 of 6 would pass. It is refused because the check uses the five
    // stops really loaded.
    keypad(QStringLiteral("5"), QStringLiteral("5"));
    click(panel().Command1[1]);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.startsWith(QStringLiteral("指定した区間")));
}

TEST_F(PanelTest, SteppingMovesOneStopAndIgnoresTheEnds)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(10));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    // Already at the first stop, so this press must change nothing.
    click(panel().Command2[0]);
    EXPECT_EQ(data().CurStopIndex, 0);
    for (int i = 0; i < 9; ++i)
        click(panel().Command2[1]);
    EXPECT_EQ(data().CurStopIndex, 9);
    // Index 9 is stop 10: 100 * 10 + 1 = 1001.
    EXPECT_EQ(box(1).toInt(), 1001);
    click(panel().Command2[1]);
    EXPECT_EQ(data().CurStopIndex, 9);
    click(panel().Command2[0]);
    EXPECT_EQ(data().CurStopIndex, 8);
    EXPECT_EQ(shownName(), QStringLiteral("停留所9"));
}

TEST_F(PanelTest, LateNightShowsAtTheNextRefreshOnly)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    // Checking the box redraws nothing: box 1 keeps 101 from stop 1. The step to stop 2 is the
    // next refresh and shows the doubled fare, 2 * 201 = 402.
    panel().Check2->setChecked(true);
    EXPECT_EQ(box(1).toInt(), 101);
    click(panel().Command2[1]);
    EXPECT_EQ(box(1).toInt(), 402);
}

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
    // The casts give the braced list a single element type; pointers to different widget classes
    // would not let the compiler deduce one.
    for (QWidget *w : {static_cast<QWidget *>(p.Frame1[0]), static_cast<QWidget *>(p.Frame1[1]),
             static_cast<QWidget *>(p.Command2[0]), static_cast<QWidget *>(p.Command2[1]),
             static_cast<QWidget *>(p.Frame6)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : {static_cast<QWidget *>(p.Command4), static_cast<QWidget *>(p.Command8),
             static_cast<QWidget *>(p.Check4), static_cast<QWidget *>(p.Check1),
             static_cast<QWidget *>(p.Frame2)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // Set while the board is blank, so that the restore has to compute the fares anew: stop 2,
    // ticket 5 pays 205 and must come back as 410, not as the value from before the clearing.
    p.Check2->setChecked(true);
    click(p.Check1);
    EXPECT_TRUE(p.Command2[1]->isEnabled());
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
        // childAt returns the innermost widget, perhaps a button within a frame, so the loop
        // climbs to the direct child of the panel. With nothing at the point the result is null.
        QWidget *w = p.childAt(point);
        while (w && w->parentWidget() != &p)
            w = w->parentWidget();
        return w;
    };
    const QPoint inside = p.Frame1[1]->geometry().center();
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);
    QTest::mouseDClick(p.Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    // EntryPanel 1 means Frame1[0] is in front, 0 means Frame1[1]; the index is the reverse of the
    // frame's.
    EXPECT_EQ(p.EntryPanel, 1);
    EXPECT_EQ(frontAt(inside), p.Frame1[0]);
    QTest::mouseDClick(p.Frame1[0], Qt::LeftButton, {}, QPoint(129, 150));
    EXPECT_EQ(p.EntryPanel, 0);
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);

    // A double-click on the route display is no double-click on the panel.
    QTest::mouseDClick(p.Label2[0], Qt::LeftButton, {}, QPoint(5, 5));
    // Qt passes a mouse event that a child leaves unaccepted on to its parent, so a double-click
    // on the label could reach the frame and swap the panels.
    EXPECT_EQ(p.EntryPanel, 0);
    EXPECT_EQ(frontAt(inside), p.Frame1[1]);
}

TEST_F(PanelTest, PreviewToggleWidensThePanel)
{
    frmCtl &p = panel();
    click(p.Check4);
    EXPECT_EQ(p.width(), 600);
    EXPECT_EQ(p.Check4->text(), QStringLiteral("<<"));
    EXPECT_EQ(p.Check4->toolTip(), QStringLiteral("整理券プレビューを隠します"));
    click(p.Check4);
    EXPECT_EQ(p.width(), 359);
    EXPECT_EQ(p.Check4->text(), QStringLiteral(">>"));
    EXPECT_EQ(p.Check4->toolTip(), QStringLiteral("整理券プレビューを開きます"));
    // Closed, every button of the right column lies inside the window.
    for (QWidget *w : {static_cast<QWidget *>(p.Command4), static_cast<QWidget *>(p.Command8),
             static_cast<QWidget *>(p.Frame2), static_cast<QWidget *>(p.Check4)})
        EXPECT_LE(w->geometry().right(), p.width() - 1) << w->objectName().toStdString();
    // At a width of 359 the last visible column is 358, so a preview starting at 359 or beyond is
    // out of sight.
    EXPECT_GE(p.picSeirikenPrev->x(), 359);
}

TEST_F(PanelTest, SlidersSetBothScrollPropertiesOnEveryChange)
{
    frmCtl &p = panel();
    EXPECT_EQ(p.Label1[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(p.Label1[1]->text(), QStringLiteral("0"));
    p.HScroll1[0]->setValue(750);
    EXPECT_EQ(p.Label1[0]->text(), QStringLiteral("750"));
    EXPECT_EQ(p.Label1[0]->accessibleDescription(), QStringLiteral("750"));
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    EXPECT_EQ(chimei->Speed(), 750);
    // The first slider's change also writes the wait, taken from the second slider, which still
    // stands at 0. Moving the second must likewise leave the speed at 750.
    EXPECT_EQ(chimei->ScrollStartWait(), 0);
    p.HScroll1[1]->setValue(2500);
    EXPECT_EQ(chimei->Speed(), 750);
    EXPECT_EQ(chimei->ScrollStartWait(), 2500);
    EXPECT_EQ(p.HScroll1[0]->maximum(), 2000);
    EXPECT_EQ(p.HScroll1[0]->minimum(), 1);
    EXPECT_EQ(p.HScroll1[1]->maximum(), 3000);
    // Inversion only mirrors the drawing, so the values set above are the ones read back.
    EXPECT_TRUE(p.HScroll1[0]->invertedAppearance());
}

TEST_F(PanelTest, VersionBoxHasFiveLines)
{
    QString shown;
    qint32 kind = 0;
    // The handler stands in for the box and runs while it would be open, the one moment at which
    // the board can be seen locked.
    setCall_dlg110Handler([&](QWidget *, qint32 k, const QString &text) {
        kind = k;
        shown = text;
        EXPECT_FALSE(app->board().isEnabled());
    });
    // Fixes the year that ends the fifth line, so the check does not depend on the day of the run.
    SystemClock::setFixedNow(QDateTime(QDate(2031, 5, 6), QTime(9, 0)));
    click(panel().Command8);
    // The handler refers to local variables of this test and must be gone before they are.
    setCall_dlg110Handler({});
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(app->board().isEnabled());
    const QStringList lines = shown.split(QStringLiteral("\r\n"));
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
    // Skips the two-byte stop count at the head of the file.
    qsizetype at = 2;
    for (int n = 1; n <= 5; ++n) {
        // quint8 keeps a byte above 127 from turning negative where char is signed.
        const int nameLength = quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
        // For stop 1 this is 2 + 2 + 7 + 2 + 298 = 311; bytes 311 and 312 are the last of the
        // record, and the next one starts at 313.
        const qsizetype fare150 = at + 2 + nameLength + 2 + 149 * 2;
        bytes[fare150] = char(codes[n - 1]);
        bytes[fare150 + 1] = 0;
        at += 2 + nameLength + 2 + 300;
    }
    writeRoute(QStringLiteral("1.hy3"), bytes);
    frmOption &o = options();
    o.Option2[1]->setValue(-1);
    // The combo box counts from 0, so 149 is column 150.
    o.Combo1->setCurrentIndex(149);
    const QString one = soundFile(QStringLiteral("one.wav"));
    const QString two = soundFile(QStringLiteral("two.wav"));
    // Code c plays the file in slot 7 + c. Code 3 occurs at no stop, so three.wav must stay
    // silent; code 0 plays nothing, and for code 4 no file is set here.
    o.txtSelectSound[8]->setText(one);
    o.txtSelectSound[9]->setText(two);
    o.txtSelectSound[10]->setText(soundFile(QStringLiteral("three.wav")));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);

    // Drops whatever setting the route may have played, leaving the steps alone in the list.
    plays.clear();
    for (int i = 0; i < 4; ++i)
        click(panel().Command2[1]);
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
    // Goes back from stop 5 to stop 4, whose code is 0: the sound comes all the same, since the
    // column no longer decides. Option6[0] accounts for the wait flag being true.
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
    // List2 shares slot 1 with the keypad, whereas List3 plays slot 0. These sounds use alias S1,
    // the step sounds S2.
    panel().List2_Click(0);
    panel().List3_Click(0);
    const QString s1 = app->sound().aliasOf(QStringLiteral("S1"));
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
    // f lives to the end of the test, so without this the text could still sit in its buffer when
    // the application reads the file.
    f.close();
    frmOption &o = options();
    o.Option3[1]->setValue(-1);
    o.Option3[2]->setValue(-1);
    o.txtSelectPanel[1]->setText(bogus);
    // A QImage copy keeps its pixels when the original is painted on later, so this stays a true
    // picture of the board before the click.
    const QImage before = app->board().picture();
    panel().Option4[1]->click();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_EQ(box.title, QStringLiteral("エラー"));
    EXPECT_EQ(box.icon, MessageBox::Critical);
    EXPECT_TRUE(box.text.endsWith(
        QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。")));
    EXPECT_EQ(app->board().picture(), before);
    EXPECT_EQ(app->board().lblSeiriNum(7)->palette().color(QPalette::WindowText),
        QColor(0xC0, 0xFF, 0xC0));
}

TEST_F(PanelTest, ThePreviewCopiesToTheClipboard)
{
    // Fills the pane's own image through the reference that image() returns; red is a colour the
    // copy can be recognised by.
    panel().picSeirikenPrev->image().fill(Qt::red);
    panel().MnuHideCopy->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(PanelTest, EveryRefreshClearsThePreviewEvenWhenItIsOff)
{
    writeRoute(QStringLiteral("1.hy3"), routeBytes(3));
    keypad(QStringLiteral("1"), QStringLiteral("1"));
    click(panel().Command1[1]);
    // Red marks old content. The preview was not opened in this test, yet the step must leave the
    // image white.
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
    // Has to be queued before the click below, which does not return until the settings window is
    // closed. The timer fires inside that window's event loop, notes the locks and presses the
    // button that closes it; without it the test would hang.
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
