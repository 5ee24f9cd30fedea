/*
 * Checks how the program's windows keep their state between runs, through one binary settings
 * file. Most loading tests take the record of a first run, change some fields, write it encoded
 * and start an app on it; the saving tests set controls or the save device, call SaveIni or
 * endSession and read the bytes back. The apps of a test share the path that file() gives and the
 * list of shown message boxes, so a file must lie there before start(), and old boxes must be
 * cleared before the next case is judged. The failure tests ask what was applied before an error,
 * what the message says and whether the user's earlier bytes survive.
 */
#include "FullDisk.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/PicturePane.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"

#include <csignal>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <sys/stat.h>

namespace {

using IniRecords::Settings;

// A file that takes only `room` bytes and then fails, as a full disk does.
class FailingSaveFile : public QSaveFile
{
public:
    // `room` is the number of bytes taken over the whole life of the object, not for each call.
    FailingSaveFile(const QString &path, qint64 room)
        : QSaveFile(path)
        , m_room(room)
    { }

protected:
    // Takes what still fits and reports that count, so the call that crosses the limit is a short
    // write and only the next one fails. With a room of 10, a call for 25 bytes returns 10, and
    // the call after it returns -1.
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_room <= 0) {
            // The text set here is what the message box must show as its reason;
            // MessagesNameTheSettingsFileAndWhy compares it word for word.
            setErrorString(QStringLiteral("device full"));
            return -1;
        }
        const qint64 n = std::min(len, m_room);
        m_room -= n;
        return QSaveFile::writeData(data, n);
    }

private:
    // Bytes still accepted. It does not fall below zero through a write, since each call takes
    // away at most what is left.
    qint64 m_room;
};

// Gives each test a fixed date and an app that is built but not started, so that a test can put
// its settings file in place first.
class IniTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything else, and the clock is fixed before the app
        // exists, so a date the app takes when it is built or started is 2024/05/06.
        SeamedTest::SetUp();
        SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        app = newApp();
    }

    // A second app made here stands for the next start of the program. Its exit handler does
    // nothing, so ending a session does not end the test program.
    static std::unique_ptr<KirevoApp> newApp()
    {
        auto a = std::make_unique<KirevoApp>();
        a->setExitHandler([] {});
        return a;
    }

    // Asked for anew at each call, because some tests move the settings folder halfway through; a
    // stored path would then point to the old folder.
    static QString file() { return SettingsLocation::current().write; }

    // Replaces the whole file, and the bytes are on disk on return because the QFile closes as it
    // goes out of scope. A failed ASSERT leaves only this helper, not the test that called it.
    static void writeFile(const QByteArray &bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray readFile()
    {
        QFile f(file());
        // A file that cannot be opened gives a marker instead of an empty array, so a missing file
        // is not taken for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // What a first run saves, as records to change for a test.
    Settings firstRunSettings()
    {
        // Uses an app of its own and leaves the fixture's untouched. The file is deleted again
        // after reading, so call this before writeFile, not after it.
        auto fresh = newApp();
        fresh->start();
        fresh->ini().SaveIni(*fresh);
        const QByteArray bytes = readFile();
        QFile::remove(file());
        return IniRecords::decode(bytes).settings;
    }

    // Not started by SetUp. A test that needs stored settings writes them before it calls start().
    std::unique_ptr<KirevoApp> app;
};

// The text of the first box only, or an empty string when there was none. Later boxes go unseen
// here, so tests that care about their number check the size of the list as well.
QString shownText()
{
    return MessageBox::shownBoxes().isEmpty() ? QString() : MessageBox::shownBoxes().front().text;
}

} // namespace

TEST_F(IniTest, FirstRunReadsNothingAndItsExitWritesTheLayout)
{
    app->start();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
    // An index of -1 means that no entry is chosen. It is a valid value and is stored as it is, as
    // the check of s.chimei.Combo3 shows.
    EXPECT_EQ(app->options().Combo3->currentIndex(), -1);
    EXPECT_EQ(app->board().pos(), QPoint(0, 0));

    app->ini().SaveIni(*app);
    const QByteArray bytes = readFile();
    // 430 bytes and the ten of the fixed date, today.
    EXPECT_EQ(bytes.size(), 440);
    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    ASSERT_TRUE(read.ok);
    const Settings &s = read.settings;
    EXPECT_EQ(s.seiriken.Label10, QStringLiteral("2024/05/06"));
    EXPECT_EQ(s.panel.Check1, 1);
    // Colours keep red in the lowest byte, so 0x80C0FF is red 255, green 192 and blue 128.
    EXPECT_EQ(s.panel.Command5, (std::array<quint32, 3> {0xFFFFFF, 0xC0FFC0, 0x80C0FF}));
    // Option buttons are stored as -1 when chosen and 0 when not, while check boxes such as Check1
    // use 1.
    EXPECT_EQ(s.panel.Option3, (std::array<qint16, 8> {-1, 0, 0, -1, -1, 0, 0, -1}));
    EXPECT_EQ(s.degit.Command8, (std::array<quint32, 3> {0x808080, 0x969696, 0x72D2F8}));
    EXPECT_EQ(s.chimei.Combo3, -1);
    EXPECT_EQ(s.sound.Option6, (std::array<qint16, 2> {0, -1}));
    EXPECT_EQ(s.seiriken.Option4, (std::array<qint16, 3> {-1, 0, 0}));
    EXPECT_EQ(s.ctrl.HScroll1, (std::array<qint32, 2> {1, 0}));
    EXPECT_EQ(s.form.Left, 0);
    // Window positions are stored in units of 15 to the pixel: a panel at x = 40 is saved as 600,
    // and a stored 1500 means 100 pixels.
    EXPECT_EQ(s.ctrl.Left, app->panel().pos().x() * 15);
    EXPECT_EQ(s.custColors, IniRecords::CustColors {});
}

// The record decodes without error here; the fault shows only when its values are put into the
// controls. Loading is therefore not all or nothing: it goes field by field, and what was applied
// before the bad one stays.
TEST_F(IniTest, AnIndexTheListLacksStopsLoadingAtThatField)
{
    Settings s = firstRunSettings();
    s.folder.Text2[0] = QStringLiteral("/運賃");
    s.panel.Check1 = 0;
    s.panel.Command5[1] = 0x123456;
    // The first index past the list: 11 is still accepted in
    // SavingAndLoadingRestoresTheThreeWindows.
    s.panel.Combo2 = 12;
    s.panel.Check2 = 1;
    s.degit.Command8[0] = 0x00ABCDEF;
    s.form.Left = 1500;
    writeFile(IniRecords::encode(s));

    app->start();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_EQ(box.text,
        QStringLiteral("エラー Code:380\r\n内容:プロパティの値が不正です。\r\n"
                       "モジュール:mdlIniIo.LoadIni()"));
    EXPECT_EQ(box.title, QStringLiteral("KirevoVoz4"));
    EXPECT_EQ(box.buttons, MessageBox::Ok);

    frmOption &options = app->options();
    // What stands before the index is applied, the boxes' colours included ...
    EXPECT_EQ(options.Text2[0]->text(), QStringLiteral("/運賃"));
    EXPECT_EQ(options.Check1->value(), 0);
    EXPECT_EQ(options.Command5[1]->BackColor(), 0x123456u);
    // The fare boxes on the board already have the stored colour, while the dialog's own colour
    // button, Command8[0], still shows the default. The two are set at different points of the
    // loading, and the bad index lies between them.
    EXPECT_EQ(app->board().Degit(7)->BackColor(), 0x00ABCDEFu);
    // ... nothing behind it, and the options are not applied to the board.
    EXPECT_EQ(options.Check2->value(), 0);
    EXPECT_EQ(options.Combo2->currentIndex(), 0);
    EXPECT_EQ(options.Command8[0]->BackColor(), 0x00808080u);
    // Check1 is 0 in the dialog by now, but the labels are hidden only when the options are
    // applied to the board, and the loading stopped before that.
    EXPECT_TRUE(app->board().lblSeiriNum(1)->isVisibleTo(&app->board()));
    EXPECT_EQ(app->board().pos(), QPoint(0, 0));
}

TEST_F(IniTest, TheStoredPluginIsLoadedIntoTheDialogAndThePanel)
{
    Settings s = firstRunSettings();
    s.seiriken.chkUseSeiriPrev = 1;
    // Despite its name the field holds the path of the plug-in file itself. The path leads into
    // the source tree, so that tree must be there when the test runs.
    s.seiriken.txtSeiriPlgDir = QStringLiteral(KIREVO_SOURCE_DIR "/demo/plugins/sakurano.4SP");
    writeFile(IniRecords::encode(s));

    app->start();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    frmOption &options = app->options();
    EXPECT_EQ(options.txtSeiriPlgDir->text(), s.seiriken.txtSeiriPlgDir);
    // Its capabilities are listed, the preview takes its size and the
    // company list its names, none of them chosen.
    EXPECT_EQ(options.List1->count(), 10);
    EXPECT_EQ(app->panel().picSeirikenPrev->size(), QSize(232, 120));
    EXPECT_EQ(app->panel().Combo1->count(), 2);
    EXPECT_EQ(app->panel().Combo1->currentIndex(), -1);
}

TEST_F(IniTest, ValuesNoControlCanHoldAreReportedAndStopTheLoading)
{
    // One damaged value a case: `change` spoils a good record and `code` is the error number the
    // message must carry.
    struct Case
    {
        const char *what;
        std::function<void(Settings &)> change;
        int code;
    } cases[] = {
        {"stop-position box 33", [](Settings &s) { s.degit.Combo4[0] = 32; }, 380},
        {"fare column 151", [](Settings &s) { s.degit.Combo4[4] = 150; }, 380},
        {"font option 5", [](Settings &s) { s.chimei.Combo3 = 5; }, 380},
        {"step-sound column -2", [](Settings &s) { s.sound.Combo1 = -2; }, 380},
        {"scroll speed 0", [](Settings &s) { s.ctrl.HScroll1[0] = 0; }, 380},
        {"scroll interval 3001", [](Settings &s) { s.ctrl.HScroll1[1] = 3001; }, 380},
        {"entry panel 2", [](Settings &s) { s.ctrl.EntryPanel = 2; }, 340},
    };
    // Each case changes a fresh copy of this record, so that no case inherits the bad value of the
    // one before.
    const Settings base = firstRunSettings();
    for (const Case &c : cases) {
        Settings s = base;
        s.panel.Check1 = 0; // applied, but SetProp would hide the labels
        c.change(s);
        writeFile(IniRecords::encode(s));
        // shownText() looks at the first box, which would otherwise still be the one of the
        // previous case.
        MessageBox::clearTestState();
        auto a = newApp();
        a->start();
        EXPECT_TRUE(shownText().startsWith(QStringLiteral("エラー Code:%1\r\n").arg(c.code)))
            << c.what << ": " << shownText().toStdString();
        EXPECT_TRUE(shownText().endsWith(QStringLiteral("モジュール:mdlIniIo.LoadIni()")))
            << c.what;
        EXPECT_TRUE(a->board().lblSeiriNum(1)->isVisibleTo(&a->board())) << c.what;
    }
}

// Unlike a bad index, a file that ends early must change nothing at all, not even fields whose
// bytes are all there. The fields changed here differ from their defaults, so that a partly
// applied file would show.
TEST_F(IniTest, AShortFileIsReportedAndAppliesNothing)
{
    Settings s = firstRunSettings();
    s.panel.Check1 = 0;
    s.folder.Text2[0] = QStringLiteral("/運賃");
    s.degit.Command8[0] = 0x00ABCDEF;
    s.chimei.Command9[0] = 0x00112233;
    const QByteArray whole = IniRecords::encode(s);
    // The cuts run from an empty file to one that lacks a single byte. The last one shows that the
    // length is judged before the first value is applied.
    for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(200), whole.size() - 1}) {
        writeFile(whole.left(cut));
        MessageBox::clearTestState();
        auto a = newApp();
        a->start();
        EXPECT_EQ(shownText(),
            QStringLiteral("エラー Code:62\r\n内容:ファイルにこれ以上データがありません。\r\n"
                           "モジュール:mdlIniIo.LoadIni()"))
            << cut;
        EXPECT_EQ(a->options().Check1->value(), 1) << cut;
        EXPECT_EQ(a->options().Text2[0]->text(), QString()) << cut;
        EXPECT_EQ(a->board().Degit(1)->BackColor(), 0x00808080u) << cut;
        EXPECT_EQ(a->board().ChimeiCtl()->BackColor(), 0x00808080u) << cut;
    }
}

TEST_F(IniTest, LoadingAppliesTheOptionsAndTheBacklightTheyChoose)
{
    QTemporaryDir dir;
    const QString panelPath = dir.filePath(QStringLiteral("off.png"));
    // QImage finds two pictures unequal when their formats differ, so the board's picture is
    // converted to this same format before the comparison. PNG loses nothing, so the pixels can be
    // compared exactly.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(panelPath));

    Settings s = firstRunSettings();
    s.panel.Check1 = 0;
    s.panel.Command5[0] = 0x000000FF; // red
    s.panel.Option3 = {0, -1, 0, 0, 0, 0, -1, 0}; // per state; OFF takes the user panel
    s.panel.txtSelectPanel[0] = panelPath;
    s.chimei.Combo3 = -1;
    s.chimei.Check4 = 2; // not 1: not bold
    // All false stays all false.
    s.sound.Option2 = {0, 0, 0, 0};
    s.seiriken.Option4 = {0, 0, 0};
    writeFile(IniRecords::encode(s));

    app->start();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty()) << shownText().toStdString();
    Form1 &board = app->board();
    EXPECT_EQ(board.picture().convertToFormat(QImage::Format_RGB32), picture);
    // The label takes its colour although Check1 = 0 hides it, so showing it later needs no new
    // colour.
    EXPECT_EQ(board.lblSeiriNum(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(board.lblSeiriNum(1)->isVisibleTo(&board));
    EXPECT_EQ(board.ChimeiCtl()->FontMode(), -1);
    EXPECT_FALSE(board.ChimeiCtl()->FontBold());
    frmOption &options = app->options();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(options.Option2[std::size_t(i)]->isChecked()) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(options.Option4[std::size_t(i)]->isChecked()) << i;
    // Every fare box is blank until a route is set.
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(board.Degit(i)->Value().toString(), QStringLiteral(" ")) << i;
}

// Sets nearly every control to something other than its default, saves, and loads into a second
// app. The first app stays alive, because its fare boxes and custom colours are what the second is
// compared with.
TEST_F(IniTest, SavingAndLoadingRestoresTheThreeWindows)
{
    app->start();
    frmOption &o = app->options();
    o.Text2[0]->setText(QStringLiteral("/データ/運賃"));
    o.Text2[1]->setText(QStringLiteral("/データ/放送"));
    o.Check1->setValue(0);
    o.Command5[2]->setBackColor(0x00102030);
    o.Combo2->setCurrentIndex(11);
    o.Check2->setValue(1);
    o.Option3[1]->setValue(-1);
    o.Option3[6]->setValue(-1);
    o.Option3[2]->setValue(-1);
    o.Option3[5]->setValue(-1);
    // Made-up paths, as are the sounds and the plug-in below. The second app must still start
    // without a message box, so a picture, sound or plug-in that is gone is no loading error.
    for (std::size_t i = 0; i < 3; ++i)
        o.txtSelectPanel[i]->setText(QStringLiteral("/なし/%1.bmp").arg(i));
    // Gives 0x010101, 0x020202 and 0x030303, so that a mix-up of the three shows; each fare box of
    // the second app must have the first.
    for (std::size_t i = 0; i < 3; ++i)
        o.Command8[i]->setBackColor(0x00010101u * quint32(i + 1));
    for (std::size_t i = 0; i < 5; ++i) {
        o.Check3[i]->setValue(1);
        o.Combo4[i]->setCurrentIndex(int(i) + 20);
    }
    o.Command9[0]->setBackColor(0x00445566);
    o.Command9[1]->setBackColor(0x00778899);
    o.Combo3->setCurrentIndex(4);
    o.Check4->setValue(1);
    for (std::size_t i = 0; i < o.txtSelectSound.size(); ++i) {
        // The array can have places without a text box, so each pointer is checked before use.
        if (o.txtSelectSound[i])
            o.txtSelectSound[i]->setText(QStringLiteral("/音/%1.wav").arg(i));
    }
    o.Option6[0]->setValue(-1);
    o.Option2[1]->setValue(-1);
    o.Option2[3]->setValue(-1);
    o.Option7[1]->setValue(-1);
    o.Combo1->setCurrentIndex(149);
    o.chkUseSeiriPrev->setValue(1);
    o.txtSeiriPlgDir->setText(QStringLiteral("/券/a.4SP"));
    o.Option4[2]->setValue(-1);
    o.Label10->setText(QStringLiteral("2005/04/01"));

    frmCtl &panel = app->panel();
    panel.HScroll1[0]->setValue(500);
    panel.HScroll1[1]->setValue(1250);
    // Clicks instead of direct calls, so that the controls' own handlers run as they do for a
    // user. The double click further down is what sets EntryPanel to 1, and the ASSERT makes sure
    // it did.
    QTest::mouseClick(panel.Check2, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(panel.Check4, Qt::LeftButton);
    QTest::mouseDClick(panel.Frame1[1], Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(panel.EntryPanel, 1);
    panel.move(40, 300);
    app->board().move(25, 10);
    for (std::size_t i = 0; i < 17; ++i)
        app->ini().CustColors[i] = 0x00A00000u + quint32(i);
    for (int i = 1; i <= 32; ++i) {
        M_Degit *box = app->board().Degit(i);
        // The three values follow different patterns so that swapped fields are noticed. Box 5
        // gets 5 % 3 = 2, 5 % 4 = 1 and 6 % 4 = 2; the second and third differ in every box.
        box->setShift(qint16(i % 3));
        box->setZeroMode(qint16(i % 4));
        box->setFillZero(qint16((i + 1) % 4));
    }
    app->ini().SaveIni(*app);
    const QByteArray saved = readFile();

    auto again = newApp();
    again->start();
    ASSERT_TRUE(MessageBox::shownBoxes().isEmpty()) << shownText().toStdString();
    frmOption &r = again->options();
    EXPECT_EQ(r.Text2[1]->text(), QStringLiteral("/データ/放送"));
    EXPECT_EQ(r.Combo2->currentIndex(), 11);
    EXPECT_TRUE(r.Option3[5]->isChecked());
    EXPECT_EQ(r.Combo4[4]->currentIndex(), 24);
    EXPECT_EQ(r.Combo3->currentIndex(), 4);
    EXPECT_TRUE(r.Option2[3]->isChecked());
    EXPECT_EQ(r.Label10->text(), QStringLiteral("2005/04/01"));
    frmCtl &p = again->panel();
    EXPECT_EQ(p.HScroll1[0]->value(), 500);
    EXPECT_EQ(again->board().ChimeiCtl()->ScrollStartWait(), 1250); // the slider's handler ran
    EXPECT_TRUE(p.Check2->isChecked());
    EXPECT_TRUE(p.Check4->isChecked());
    EXPECT_EQ(p.width(), frmCtl::PreviewOpenWidth); // the preview's handler ran
    EXPECT_EQ(p.EntryPanel, 1);
    EXPECT_EQ(p.pos(), QPoint(40, 300));
    EXPECT_EQ(again->board().pos(), QPoint(25, 10));
    EXPECT_EQ(again->ini().CustColors, app->ini().CustColors);
    for (int i = 1; i <= 32; ++i) {
        const M_Degit *a = app->board().Degit(i);
        const M_Degit *b = again->board().Degit(i);
        EXPECT_EQ(b->Shift(), a->Shift()) << i;
        EXPECT_EQ(b->ZeroMode(), a->ZeroMode()) << i;
        EXPECT_EQ(b->FillZero(), a->FillZero()) << i;
        EXPECT_EQ(b->BackColor(), 0x00010101u) << i;
    }

    // Whatever else there is: the restored windows save the same bytes.
    QFile::remove(file());
    // The file was removed first: if this save wrote nothing, readFile() would give its marker and
    // not the old bytes, which would match.
    again->ini().SaveIni(*again);
    EXPECT_EQ(readFile(), saved);
}

TEST_F(IniTest, TheKeypadPanelWasSentBackAgainWhenItWasLast)
{
    app->start();
    QTest::mouseDClick(app->panel().Frame1[1], Qt::LeftButton, {}, QPoint(2, 2));
    app->ini().SaveIni(*app);

    auto again = newApp();
    again->start();
    frmCtl &p = again->panel();
    // The lists' panel lies above the keypad's among the panel's children.
    const QObjectList &children = p.children();
    // Qt draws sibling widgets in the order of this list, the later one on top, so comparing the
    // indexes tells which panel covers the other.
    EXPECT_GT(children.indexOf(p.Frame1[0]), children.indexOf(p.Frame1[1]));
}

// The position is corrected for each axis on its own. The board's Left of -900000 is 60000 pixels
// off to the left and becomes the screen's left edge, while its Top of 150 is a good 10 pixels and
// is kept.
TEST_F(IniTest, AWindowLeftOutsideEveryScreenComesBackOnThePrimaryScreen)
{
    Settings s = firstRunSettings();
    s.form.Left = -900000;
    s.form.Top = 10 * 15;
    s.ctrl.Left = 2000000;
    s.ctrl.Top = 2000000;
    writeFile(IniRecords::encode(s));
    app->start();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(app->board().pos(), QPoint(screen.left(), 10));
    // frameGeometry() includes the window frame, so the title bar has to be on the screen too and
    // the panel can be dragged.
    EXPECT_TRUE(screen.contains(app->panel().frameGeometry()));
}

// The whole text of the box, compared for equality. An error in saving has no closing line that
// names a module, unlike one in loading.
const QString DiskFullMessage
    = QStringLiteral("エラー Code:61\r\n内容:ディスクの空き容量が不足しています。");

TEST_F(IniTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    app->start();
    app->ini().SaveIni(*app);
    const QByteArray old = readFile();
    // The text takes 1 + 6 + 1 + 4 bytes, with two for each Japanese character. The new file thus
    // needs 452 bytes where the old one had 440.
    app->options().Text2[0]->setText(QStringLiteral("/新しい/運賃")); // 12 bytes more

    // A write call that is refused, and a disk that runs out under writes
    // it took: those bytes may sit in a buffer until the file is
    // committed, as they do on a real disk.
    struct Device
    {
        const char *what;
        // Makes the file object for a path and the number of bytes it may take. The two kinds fail
        // at different moments, so they lead to different messages.
        std::function<std::unique_ptr<QSaveFile>(const QString &, qint64)> open;
        QString message;
    };
    const Device devices[] = {
        {"refused write",
            [](const QString &path, qint64 room) {
                return std::make_unique<FailingSaveFile>(path, room);
            },
            QStringLiteral("エラー Code:75\r\n内容:パス名が無効です。")},
        {"full disk",
            [](const QString &path, qint64 room) {
                return std::make_unique<FullAfterSaveFile>(path, room);
            },
            DiskFullMessage},
    };
    for (const Device &device : devices) {
        // 451 is one byte short of the new file, so even a write that almost succeeds must not
        // touch the old one. The last part of the test gives 452, which is just enough.
        for (qint64 room : {0, 1, 200, 451}) {
            SCOPED_TRACE(device.what);
            MessageBox::clearTestState();
            // The app keeps this factory until another is set. It refers to the entry in
            // `devices`, which lives as long as the test, but copies `room`, which changes with
            // each turn of the loop.
            app->ini().setSaveFileFactory(
                [&device, room](const QString &path) { return device.open(path, room); });
            app->ini().SaveIni(*app);
            EXPECT_EQ(readFile(), old) << room;
            EXPECT_EQ(shownText(), device.message) << room;
            // Hidden files are counted too, so a temporary file left behind by the failed save
            // would make it two.
            EXPECT_EQ(QDir(settingsDir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
                << room;
        }
    }

    // With room for all of it the file is replaced.
    app->ini().setSaveFileFactory(
        [](const QString &path) { return std::make_unique<FullAfterSaveFile>(path, 452); });
    MessageBox::clearTestState();
    app->ini().SaveIni(*app);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(readFile().size(), old.size() + 12);
}

TEST_F(IniTest, EndingOnARealFullDiskKeepsTheOldFileAndReportsIt)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    // Set before start(), so that loading and saving both use the small disk; file() follows it as
    // well.
    SettingsLocation::setFolderOverride(disk.path());
    app->start();
    // Saves once while there is room, so that there is an old file to lose when the disk is full.
    ASSERT_TRUE(app->endSession(false));
    const QByteArray old = readFile();
    ASSERT_EQ(old.size(), 440);
    ASSERT_TRUE(disk.fill());

    app->options().Text2[0]->setText(QStringLiteral("/新しい/運賃"));
    MessageBox::clearTestState();
    // The session ends although the save failed: with no question allowed, the error is reported
    // but does not hold up the exit.
    EXPECT_TRUE(app->endSession(false));
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(shownText(), DiskFullMessage);
    EXPECT_EQ(disk.files(), QStringList {QFileInfo(file()).fileName()});
}

TEST_F(IniTest, ATerminationSignalOnAFullDiskShowsNoBoxAndEndsWithAFailure)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    SettingsLocation::setFolderOverride(disk.path());
    // Counts both endings: the ordinary endSession brings it to 1 and the signal to 2, which is
    // what the wait below looks for.
    int exits = 0;
    app->setExitHandler([&exits] { ++exits; });
    app->start();
    ASSERT_TRUE(app->endSession(false));
    ASSERT_EQ(app->exitStatus(), 0);
    const QByteArray old = readFile();
    ASSERT_TRUE(disk.fill());

    TerminationSignals requests;
    // Has to hold before the signal is raised. Without a handler in place SIGTERM would end the
    // whole test program.
    ASSERT_TRUE(requests.isActive());
    app->shutDownOn(requests);
    app->options().Text2[0]->setText(QStringLiteral("/新しい/運賃"));
    MessageBox::clearTestState();
    ::testing::internal::CaptureStderr();
    std::raise(SIGTERM);
    // qWaitFor runs the event loop while it waits, which gives the app the chance to act on the
    // request. The five seconds are only the limit for a failure.
    EXPECT_TRUE(QTest::qWaitFor([&exits] { return exits == 2; }, 5000));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // No one is there to answer: no box, the file and the reason on
    // standard error, and a status that says it failed.
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_NE(said.find(QStringLiteral("設定ファイルを書き込めませんでした：%1（理由：")
                            .arg(file())
                            .toStdString()),
        std::string::npos)
        << said;
    // It was 0 after the ordinary ending above, so the 1 comes from the save that failed.
    EXPECT_EQ(app->exitStatus(), 1);
    EXPECT_EQ(readFile(), old);
}

TEST_F(IniTest, ASettingsFileThatIsAPipeIsReportedNotWaitedForNorReplaced)
{
    app->start();
    // Made only after start(), so that the loading does not meet it. Opening a pipe to write
    // normally waits until someone reads from it, so a save that simply opened the path would hang
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    app->ini().SaveIni(*app);
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("エラー Code:")))
        << shownText().toStdString();
    struct stat st
    { };
    // lstat looks at the entry without opening it, so this check cannot block on the pipe. It must
    // still be a pipe, not an ordinary file put in its place.
    ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(IniTest, AFolderThatCannotHoldTheFileIsReported)
{
    app->start();
    // A file where the folder should be: no one, not even root, can write there.
    writeFile("x");
    // file() is worked out before the override takes effect, so the new folder lies below the
    // ordinary file just written and cannot be created either.
    SettingsLocation::setFolderOverride(file() + QStringLiteral("/sub"));
    app->ini().SaveIni(*app);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("エラー Code:")));
    EXPECT_FALSE(shownText().contains(QStringLiteral("モジュール")));
}

// The argument of endSession says whether the user may be asked. Without a question it saves, runs
// the exit handler and returns true; with the answer No it returns false, saves nothing and the
// program goes on.
TEST_F(IniTest, EndingTheSessionWithoutAQuestionStillSaves)
{
    int exits = 0;
    app->setExitHandler([&exits] { ++exits; });
    app->start();
    app->options().Text2[0]->setText(QStringLiteral("/運賃"));
    EXPECT_TRUE(app->endSession(false));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(IniRecords::decode(readFile()).settings.folder.Text2[0], QStringLiteral("/運賃"));

    // A session manager that lets the program ask gets the question.
    QFile::remove(file());
    // Queued before the call, since endSession needs the answer before it can return.
    MessageBox::queueAnswer(MessageBox::No);
    EXPECT_FALSE(app->endSession(true));
    EXPECT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(exits, 1);
}

TEST_F(IniTest, TextsAsLongAsTheFileHoldsComeBackWhole)
{
    // 65535 bytes each: one byte a character, and two bytes a character.
    const QString ascii = QStringLiteral("/") + QString(65534, QLatin1Char('p'));
    // One byte for the slash and 32767 times two make 65535 bytes again, but only 32768
    // characters.
    const QString kanji = QStringLiteral("/") + QString(32767, QChar(0x5185));
    Settings s = firstRunSettings();
    s.folder.Text2[0] = ascii;
    s.folder.Text2[1] = kanji;
    s.panel.txtSelectPanel[2] = ascii;
    const QByteArray stored = IniRecords::encode(s);
    ASSERT_EQ(IniRecords::decode(stored).settings.folder, s.folder);

    // The dialog takes the texts from the file, or from the values kept
    // while it did not exist.
    for (const bool dialogFirst : {true, false}) {
        // A QLineEdit holds 32767 characters unless told otherwise. Both texts are longer, the
        // second by just one, so a box left at that limit would cut them and the next save would
        // lose the rest.
        writeFile(stored);
        auto a = newApp();
        if (dialogFirst)
            a->options();
        a->start();
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty()) << shownText().toStdString();
        frmOption &o = a->options();
        EXPECT_EQ(o.Text2[0]->text().size(), ascii.size()) << dialogFirst;
        a->ini().SaveIni(*a);
        const IniRecords::DecodeResult read = IniRecords::decode(readFile());
        ASSERT_TRUE(read.ok) << dialogFirst;
        // Compared inside EXPECT_TRUE, so a failure does not print tens of thousands of
        // characters.
        EXPECT_TRUE(read.settings.folder.Text2[0] == ascii) << dialogFirst;
        EXPECT_TRUE(read.settings.folder.Text2[1] == kanji) << dialogFirst;
        EXPECT_TRUE(read.settings.panel.txtSelectPanel[2] == ascii) << dialogFirst;
    }
}

TEST_F(IniTest, ADamagedFileIsKeptBesideTheNewOne)
{
    Settings s = firstRunSettings();
    s.folder.Text2[0] = QStringLiteral("/運賃");
    const QByteArray whole = IniRecords::encode(s);
    Settings badIndex = s;
    badIndex.panel.Combo2 = 12;
    // A cut file, one whose value no control can hold, and another program's file.
    const QByteArray damages[] = {whole.left(200), IniRecords::encode(badIndex),
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)};
    // The names expected for the first, second and third damaged file. A name already taken gets
    // the next number, so no earlier copy is overwritten.
    const QString kept[] = {file() + QStringLiteral(".damaged"),
        file() + QStringLiteral(".damaged.1"), file() + QStringLiteral(".damaged.2")};

    for (std::size_t i = 0; i < std::size(damages); ++i) {
        writeFile(damages[i]);
        MessageBox::clearTestState();
        auto a = newApp();
        a->start();
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1) << i;
        const MessageBox::Shown &box = MessageBox::shownBoxes().front();
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("モジュール:mdlIniIo.LoadIni()"))) << i;
        // The message's details say where the user's bytes went ...
        EXPECT_TRUE(box.detail.contains(QDir::toNativeSeparators(kept[i])))
            << i << ": " << box.detail.toStdString();
        // ... and they are there, at once, while no earlier copy changed.
        for (std::size_t k = 0; k <= i; ++k) {
            QFile copy(kept[k]);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << i << " " << k;
            EXPECT_EQ(copy.readAll(), damages[k]) << i << " " << k;
        }
        // The exit writes the new file beside them.
        a->ini().SaveIni(*a);
        EXPECT_TRUE(IniRecords::decode(readFile()).ok) << i;
        // The folder holds i + 1 kept copies and the new settings file: two files after the first
        // round, four after the third.
        EXPECT_EQ(QDir(settingsDir->path()).entryList(QDir::Files | QDir::Hidden).size(), i + 2)
            << i;
    }

    // A file read whole stays where it is.
    writeFile(whole);
    MessageBox::clearTestState();
    auto a = newApp();
    a->start();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(readFile(), whole);
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".damaged.3")));
}

TEST_F(IniTest, LateNightFareAndThePreviewPanelAreKeptApart)
{
    // Each saved alone, so that one stored in the other's place shows.
    struct Case
    {
        const char *what;
        bool lateNight;
        bool preview;
    };
    const Case cases[] = {{"late-night fare only", true, false}, {"preview only", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts as a first run, so the check box of the case before is not loaded along
        // with this one.
        QFile::remove(file());
        auto a = newApp();
        a->start();
        frmCtl &panel = a->panel();
        if (c.lateNight)
            QTest::mouseClick(panel.Check2, Qt::LeftButton, {}, QPoint(5, 5));
        if (c.preview)
            QTest::mouseClick(panel.Check4, Qt::LeftButton);
        // Makes sure that the clicks hit the right boxes, so that a wrong value further down can
        // only come from saving or loading.
        ASSERT_EQ(panel.Check2->isChecked(), c.lateNight);
        ASSERT_EQ(panel.Check4->isChecked(), c.preview);
        a->ini().SaveIni(*a);
        const Settings saved = IniRecords::decode(readFile()).settings;
        EXPECT_EQ(saved.ctrl.Check2, c.lateNight ? 1 : 0);
        EXPECT_EQ(saved.ctrl.Check4, c.preview ? 1 : 0);

        auto again = newApp();
        again->start();
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty()) << shownText().toStdString();
        EXPECT_EQ(again->panel().Check2->isChecked(), c.lateNight);
        EXPECT_EQ(again->panel().Check4->isChecked(), c.preview);
        EXPECT_EQ(
            again->panel().width(), c.preview ? frmCtl::PreviewOpenWidth : frmCtl::InitialWidth);
    }
}

TEST_F(IniTest, AnErrorAfterTheStopNameColoursKeepsThemAndTheBacklightPicture)
{
    // The loading stops at the information-number box, after the stop-name
    // colours and the backlight picture of the file were applied.
    QTemporaryDir dir;
    const QString panelPath = dir.filePath(QStringLiteral("on2.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    ASSERT_TRUE(picture.save(panelPath));
    Settings s = firstRunSettings();
    s.panel.Option3 = {0, -1, -1, 0, 0, -1, -1, 0}; // per state; each takes the user panel
    s.panel.txtSelectPanel = {panelPath, panelPath, panelPath};
    s.chimei.Command9 = {0x00123456, 0x00654321};
    // The 33rd entry of a shorter list: the value at which the loading is meant to stop, with
    // everything else in the record usable.
    s.degit.Combo4[0] = 32;
    writeFile(IniRecords::encode(s));

    app->start();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("エラー Code:380\r\n")));
    Form1 &board = app->board();
    EXPECT_EQ(board.ChimeiCtl()->BackColor(), 0x00123456u);
    EXPECT_EQ(board.ChimeiCtl()->ForeColor(), 0x00654321u);
    EXPECT_EQ(board.picture().convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(IniTest, MessagesNameTheSettingsFileAndWhy)
{
    // A damaged file: its path and the reason come before where it was kept.
    Settings s = firstRunSettings();
    writeFile(IniRecords::encode(s).left(200));
    auto a = newApp();
    a->start();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    // A reference into the list of shown boxes, so all checks on it come before clearTestState()
    // empties that list.
    const MessageBox::Shown &loaded = MessageBox::shownBoxes().front();
    EXPECT_TRUE(loaded.text.startsWith(QStringLiteral("エラー Code:62\r\n")));
    const QString path = QDir::toNativeSeparators(QFileInfo(file()).absoluteFilePath());
    EXPECT_TRUE(loaded.detail.startsWith(QStringLiteral("設定ファイル：%1\n理由：").arg(path)))
        << loaded.detail.toStdString();
    EXPECT_TRUE(loaded.detail.contains(QStringLiteral("200 バイト")))
        << loaded.detail.toStdString();
    EXPECT_TRUE(
        loaded.detail.contains(QDir::toNativeSeparators(file() + QStringLiteral(".damaged"))))
        << loaded.detail.toStdString();

    // A write that fails: the path and the system's words for it.
    MessageBox::clearTestState();
    // Ten bytes are far fewer than the file needs, so the save is certain to fail with the text
    // that FailingSaveFile sets.
    a->ini().setSaveFileFactory(
        [](const QString &p) { return std::make_unique<FailingSaveFile>(p, 10); });
    a->ini().SaveIni(*a);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &saved = MessageBox::shownBoxes().front();
    EXPECT_TRUE(saved.text.startsWith(QStringLiteral("エラー Code:"))) << saved.text.toStdString();
    // Compared as a whole: a failed save gives the path and the reason and nothing more, as no
    // damaged copy is put aside then.
    EXPECT_EQ(saved.detail, QStringLiteral("設定ファイル：%1\n理由：device full").arg(path));
}
