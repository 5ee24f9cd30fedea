/*
 * Drives a whole KirevoApp through its start, its first-run defaults, the ways it can end and the
 * preparing of its sound device. Each test starts the fixture's app, or one built around a test
 * sound device, and then looks at the board, the panel, the options or the device. Questions are
 * answered from a queue filled beforehand, boxes are read back from MessageBox::shownBoxes(), and
 * an exit reaches a handler set here.
 */
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/AppInfo.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"
#include "sound/SoundDevice.h"
#include "sound/mdlSndAPI.h"

#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A sound device that opens nothing and plays nothing; a test overrides
// what it listens to.
struct SilentDevice : SoundDevice
{
    void close(const QString &) override { }
    bool open(const QString &, const QString &, SoundType) override { return false; }
    void play(const QString &, bool) override { }
    void stop(const QString &) override { }
    bool isOpen(const QString &) const override { return false; }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return std::nullopt; }
};

class KirevoAppTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        app = std::make_unique<KirevoApp>();
        // Counts instead of ending anything, so that a test can tell one exit from none or two.
        app->setExitHandler([this] { ++exits; });
    }

    QString settingsFile() const { return SettingsLocation::current().write; }

    std::unique_ptr<KirevoApp> app;
    int exits = 0;
};

} // namespace

TEST_F(KirevoAppTest, StartsWithTheBoardTopLeftAndThePanelBottomRight)
{
    app->start();
    Form1 &board = app->board();
    frmCtl &panel = app->panel();

    EXPECT_EQ(board.pos(), QPoint(0, 0));
    // Sizes are given in twips, 15 to the pixel: 8445 / 15 = 563 and 3510 / 15 = 234.
    EXPECT_EQ(board.size(), QSize(563, 234)); // 8445 x 3510 twips
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(
        board.windowTitle(), QStringLiteral("Kirevo - 型番:") + AppInfo::executableBaseName());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::bottomRight() is the last pixel inside, so equal points mean that the panel, window
    // frame included, ends exactly in the screen's corner.
    EXPECT_EQ(panel.frameGeometry().bottomRight(), screen.bottomRight());
    EXPECT_EQ(panel.size(), QSize(353, 173)); // 5295 x 2595 twips
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("集中操作盤"));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(app->options().isVisible());

    // A first run writes no settings file.
    EXPECT_FALSE(QFile::exists(settingsFile()));

    // The board's outline is applied: its corner pixels are cut away.
    EXPECT_EQ(board.mask(), Form1::roundedRegion(board.rect(), 2, 2));
    // The cut is a single pixel wide here: x = 0 is gone from the top row and x = 1 is kept.
    EXPECT_FALSE(board.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(board.mask().contains(QPoint(1, 0)));
}

TEST_F(KirevoAppTest, TheColumnRunsAtWhatTheSlidersShowFromTheStart)
{
    app->start();
    frmCtl &panel = app->panel();
    ChimeiCtl_B *column = app->board().ChimeiCtl();
    // The column's own defaults (5 and 1500 ms) are not what the sliders show.
    EXPECT_EQ(panel.Label1[0]->text(), QString::number(panel.HScroll1[0]->value()));
    EXPECT_EQ(panel.Label1[1]->text(), QString::number(panel.HScroll1[1]->value()));
    EXPECT_EQ(column->Speed(), panel.HScroll1[0]->value());
    EXPECT_EQ(column->ScrollStartWait(), panel.HScroll1[1]->value());
    EXPECT_EQ(column->Speed(), 1);
    EXPECT_EQ(column->ScrollStartWait(), 0);
}

TEST_F(KirevoAppTest, FirstRunHasTheBuiltInDefaults)
{
    app->start();
    frmOption &options = app->options();
    EXPECT_EQ(options.Check1->value(), 1);
    EXPECT_EQ(options.Command5[0]->BackColor(), 0x00FFFFFFu);
    // Colours keep red in the lowest byte: 0x00C0FFC0 is red 192, green 255, blue 192, and
    // 0x0080C0FF is red 255, green 192, blue 128.
    EXPECT_EQ(options.Command5[1]->BackColor(), 0x00C0FFC0u);
    EXPECT_EQ(options.Command5[2]->BackColor(), 0x0080C0FFu);

    Form1 &board = app->board();
    EXPECT_EQ(board.picture(), board.imgRes(0));
    EXPECT_EQ(board.imgRes(1), board.imgRes(0));
    EXPECT_EQ(board.imgRes(2), board.imgRes(0));
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(board.Degit(i)->DegitStyle(), 1) << i;
        EXPECT_EQ(board.Degit(i)->Value().toString(), QString()) << i;
        EXPECT_FALSE(board.lblSeiriNum(i)->isHidden()) << i;
    }

    frmCtl &panel = app->panel();
    EXPECT_FALSE(panel.Check1->isEnabled());
    EXPECT_FALSE(panel.Command2[0]->isEnabled());
    EXPECT_FALSE(panel.Command2[1]->isEnabled());
    EXPECT_TRUE(panel.Command1[0]->isEnabled());
    EXPECT_TRUE(panel.Command1[1]->isEnabled());
    EXPECT_FALSE(panel.grpM_Tape->isEnabled());
    EXPECT_EQ(panel.grpM_Tape->title(), QStringLiteral("音合使用不可"));
    for (QPushButton *b :
        {panel.cmdTapeBack, panel.cmdTapeNext, panel.cmdTapeStop, panel.cmdTapeSet})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Only the keypad's outline trims its keys: a two-pixel margin on three sides.
    const QRegion mask = panel.CommandButton1[5]->mask();
    // Row 2 meets the rounding, so it begins at x = 3. Row 10 lies below it and shows the straight
    // sides: x = 2 to 27 is kept, 1 and 28 are cut.
    EXPECT_FALSE(mask.contains(QPoint(2, 2))); // the rounded corner
    EXPECT_TRUE(mask.contains(QPoint(3, 2)));
    EXPECT_FALSE(mask.contains(QPoint(1, 10)));
    EXPECT_TRUE(mask.contains(QPoint(2, 10)));
    EXPECT_TRUE(mask.contains(QPoint(27, 10)));
    EXPECT_FALSE(mask.contains(QPoint(28, 10)));
}

TEST_F(KirevoAppTest, CloseQuestionAnsweredNoKeepsEverything)
{
    app->start();
    // Queued beforehand because the question is asked and answered inside close().
    MessageBox::queueAnswer(MessageBox::No);
    EXPECT_FALSE(app->panel().close());

    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_EQ(box.text, QStringLiteral("Kirevoを終了しますか？"));
    EXPECT_EQ(box.title, QStringLiteral("Kirevoの終了確認"));
    EXPECT_EQ(box.buttons, MessageBox::Yes | MessageBox::No);
    EXPECT_EQ(box.icon, MessageBox::Question);
    EXPECT_EQ(box.defaultButton, MessageBox::Yes);
    EXPECT_TRUE(app->panel().isVisible());
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(exits, 0);
}

TEST_F(KirevoAppTest, CloseQuestionAnsweredYesShutsDownInOrder)
{
    // The sound channels close before the settings are written, and the
    // stop name is blank by then.
    struct ClosingDevice : SilentDevice
    {
        explicit ClosingDevice(std::function<void(const QString &)> onClose)
            : onClose(std::move(onClose))
        { }
        void close(const QString &alias) override { onClose(alias); }
        std::function<void(const QString &)> onClose;
    };
    QStringList log;
    // The device has to exist before the app that owns it, so its callback reaches the app through
    // this pointer, which is set before start().
    KirevoApp *self = nullptr;
    auto device = std::make_unique<ClosingDevice>([&](const QString &alias) {
        log.append(QStringLiteral("close %1 saves=%2 name=%3")
                       .arg(alias.right(2))
                       .arg(QFile::exists(settingsFile()) ? 1 : 0)
                       .arg(self->board().ChimeiCtl()->accessibleDescription()));
    });
    // This replaces the fixture's app together with its counting handler, so the exit is logged by
    // the handler set below and exits stays 0.
    app = std::make_unique<KirevoApp>(std::make_unique<mdlSndAPI>(std::move(device)));
    self = app.get();
    app->setExitHandler([&] {
        log.append(QStringLiteral("exit saves=%1").arg(QFile::exists(settingsFile()) ? 1 : 0));
    });
    app->start();
    app->board().ChimeiCtl()->SetChimei(QStringLiteral("緑台"));
    // Drops whatever the start logged; the list below then holds only what the closing did.
    log.clear();

    MessageBox::queueAnswer(MessageBox::Yes);
    app->panel().close();
    // Four channels close while no file exists yet (saves=0) and the name set above is already
    // blank; by the exit the file is there (saves=1).
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("close S1 saves=0 name="),
            QStringLiteral("close S2 saves=0 name="), QStringLiteral("close S3 saves=0 name="),
            QStringLiteral("close S4 saves=0 name="), QStringLiteral("exit saves=1")}));
}

TEST_F(KirevoAppTest, CtrlCShutsDownWithoutTheQuestionAndSaves)
{
    app->start();
    TerminationSignals requests;
    // Without a handler in place the SIGINT raised below would end the whole test program, so the
    // test stops here if there is none.
    ASSERT_TRUE(requests.isActive());
    app->shutDownOn(requests);
    std::raise(SIGINT);
    // The shutdown may arrive through the event loop, which is run here for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return exits > 0; }, 5000));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

TEST_F(KirevoAppTest, EveryCloseAsksAgainAndTheBoardCannotBeClosed)
{
    app->start();
    // One answer for each question; the count of two below shows that the first No was not
    // remembered.
    MessageBox::queueAnswer(MessageBox::No);
    app->panel().close();
    MessageBox::queueAnswer(MessageBox::No);
    app->panel().close();
    EXPECT_EQ(MessageBox::shownBoxes().size(), 2);
    EXPECT_EQ(exits, 0);

    // The board has no close box: a window manager's close changes nothing.
    EXPECT_FALSE(app->board().close());
    EXPECT_TRUE(app->board().isVisible());
    EXPECT_EQ(MessageBox::shownBoxes().size(), 2);
}

TEST_F(KirevoAppTest, TheSoundSystemStartsAfterTheFirstPictureForTheSoundsTheOptionsName)
{
    struct PreparingDevice : SilentDevice
    {
        explicit PreparingDevice(QList<QList<SoundType>> &prepared)
            : prepared(prepared)
        { }
        void prepare(const QList<SoundType> &types) override { prepared.append(types); }
        // The mdlSndAPI takes the device over, so the record lives in the test and the device only
        // refers to it.
        QList<QList<SoundType>> &prepared;
    };
    QTemporaryDir sounds;
    ASSERT_TRUE(sounds.isValid());
    const QString key = sounds.filePath(QStringLiteral("key.wav"));
    const QString step = sounds.filePath(QStringLiteral("step.mid"));
    for (const QString &path : {key, step}) {
        // The files stay empty, so the sound type can only come from the name: .wav or .mid.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QList<QList<SoundType>> prepared;
    app = std::make_unique<KirevoApp>(
        std::make_unique<mdlSndAPI>(std::make_unique<PreparingDevice>(prepared)));
    app->setExitHandler([] {});
    app->start();
    IniRecords::Settings records;
    app->GetOptionInfo(records);
    records.sound.txtSelectSound[1] = key;
    records.sound.txtSelectSound[8] = step;
    ASSERT_EQ(app->SetOptionInfo(records), 0);
    // SetOptionInfo has returned, but the event loop has not run since, so nothing is prepared
    // yet.
    EXPECT_TRUE(prepared.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !prepared.isEmpty(); }, 2000));
    ASSERT_EQ(prepared.size(), 1);
    // One call carries both types, in the order of slots 1 and 8, with the wave type first.
    EXPECT_EQ(prepared[0], (QList<SoundType> {SoundType::WaveAudio, SoundType::Sequencer}));
    // Reading and setting options has to work without building the dialog, so none exists even
    // now.
    EXPECT_FALSE(app->hasOptionsDialog());
}
