#include "FakeSpeech.h"
#include "Hy3Bytes.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "faredata/DataIo.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// The control panel's fixture: its fare data, its announcement lists and
// its buttons pressed as a driver would.
class TapePanelBase : public SeamedTest
{
protected:
    void startApp()
    {
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(plays)));
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        app->options().Text2[1]->setText(dir.path());
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A route of `stops` stops named 停留所1, 停留所2, …
    void writeRoute(int stops)
    {
        QByteArray out = Hy3Bytes::le16(stops);
        for (int n = 1; n <= stops; ++n)
            out += Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {n});
        write(QStringLiteral("1.hy3"), out);
    }

    void setRoute()
    {
        frmCtl &p = app->panel();
        click(p.CommandButton1[10]);
        click(p.CommandButton1[1]);
        click(p.CommandButton1[11]);
        click(p.CommandButton1[1]);
        click(p.Command1[1]);
    }

    static void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    }

    qint16 stop() { return app->dataIo().CurStopIndex; }

    QTemporaryDir dir;
    FakeSpeechEngine::Script script;
    QStringList plays;
    std::unique_ptr<KirevoApp> app;
};

// The panel with a fake speech engine made at panel load.
class TapePanelTest : public TapePanelBase
{
protected:
    void SetUp() override
    {
        TapePanelBase::SetUp();
        ASSERT_TRUE(dir.isValid());
        FakeSpeechEngine::install(script);
        startApp();
    }
};

} // namespace

TEST_F(TapePanelTest, TheFrameOpensWithTheEngineAndTheButtonsWithTheFirstList)
{
    frmCtl &p = app->panel();
    EXPECT_TRUE(p.grpM_Tape->isEnabled());
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用可"));
    for (QPushButton *b : {p.cmdTapeNext, p.cmdTapeBack, p.cmdTapeStop, p.cmdTapeSet})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    writeRoute(5);
    write(QStringLiteral("1tp.csv"), "a,0,0\n");
    setRoute();
    for (QPushButton *b : {p.cmdTapeNext, p.cmdTapeBack, p.cmdTapeStop, p.cmdTapeSet})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // Display clear closes the frame; restoring it opens it again.
    p.Check1->click();
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    p.Check1->click();
    EXPECT_TRUE(p.grpM_Tape->isEnabled());
}

TEST_F(TapePanelTest, AnEntryWithStepFlagOneMovesTheFaresInTheButtonsDirection)
{
    writeRoute(6);
    // Entry 2 moves the fares along, entry 3 does not.
    write(QStringLiteral("1tp.csv"),
        Cp932::encode(QStringLiteral("発車します,0,0\n次は停留所2,1,0\n"
                                     "停留所2です,0,0\n次は停留所3,1,0\n")));
    setRoute();
    frmCtl &p = app->panel();
    ASSERT_EQ(stop(), 0);

    click(p.cmdTapeNext); // entry 1: flag 0
    EXPECT_EQ(stop(), 0);
    click(p.cmdTapeNext); // entry 2: flag 1
    EXPECT_EQ(stop(), 1);
    click(p.cmdTapeNext); // entry 3: flag 0
    EXPECT_EQ(stop(), 1);
    click(p.cmdTapeNext); // entry 4: flag 1
    EXPECT_EQ(stop(), 2);
    // Past the end the position stays on entry 4, whose flag still moves the fares.
    click(p.cmdTapeNext);
    EXPECT_EQ(stop(), 3);
    EXPECT_EQ(app->tape().GetTapePos(), 4);

    click(p.cmdTapeBack); // entry 3: flag 0
    EXPECT_EQ(stop(), 3);
    click(p.cmdTapeBack); // entry 2: flag 1, one stop back
    EXPECT_EQ(stop(), 2);
    EXPECT_EQ(FakeSpeechEngine::spoken(script.log),
        QStringList({"発車します", "次は停留所2", "停留所2です", "次は停留所3", "停留所2です",
            "次は停留所2"}));
}

TEST_F(TapePanelTest, AssistiveTechnologyPressesTheSameButtons)
{
    writeRoute(4);
    write(QStringLiteral("1tp.csv"), "a,1,0\nb,0,0\n");
    setRoute();
    frmCtl &p = app->panel();
    const auto press = [](QWidget *w) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->actionInterface(), nullptr);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    // A press is an animated click: it lands a moment later.
    const auto settle = [] { QTest::qWait(250); };
    press(p.cmdTapeNext);
    settle();
    EXPECT_EQ(stop(), 1);
    EXPECT_EQ(FakeSpeechEngine::spoken(script.log), QStringList {"a"});

    script.log.clear();
    press(p.cmdTapeStop);
    settle();
    FakeSpeechEngine::cancelNextSettings(script);
    press(p.cmdTapeSet);
    settle();
    EXPECT_EQ(script.log, QStringList({"stop", "settings 音声の調節", "stop"}));
    EXPECT_EQ(script.settingsOwner, &p);

    // A key press on the focused button runs it too.
    script.log.clear();
    p.cmdTapeBack->setFocus();
    QTest::keyClick(p.cmdTapeBack, Qt::Key_Space);
    EXPECT_EQ(app->tape().GetTapePos(), 1);
    EXPECT_EQ(stop(), 0); // back onto entry 1, whose flag moves the fares back
}

TEST_F(TapePanelTest, TheChimeComesFromTheOptionsSoundPage)
{
    writeRoute(4);
    write(QStringLiteral("1tp.csv"), "a,0,2\n");
    write(QStringLiteral("pre.wav"), "");
    write(QStringLiteral("flag2.wav"), "");
    frmOption &o = app->options();
    o.txtSelectSound[3]->setText(dir.filePath(QStringLiteral("pre.wav")));
    o.txtSelectSound[5]->setText(dir.filePath(QStringLiteral("flag2.wav")));
    o.Option2[3]->setValue(-1);
    o.Option7[0]->setValue(0);
    setRoute();
    plays.clear();
    click(app->panel().cmdTapeNext);
    EXPECT_EQ(
        plays, QStringList {QStringLiteral("S3 ") + dir.filePath(QStringLiteral("flag2.wav"))});

    o.Option2[2]->setValue(-1);
    o.Option7[0]->setValue(-1);
    setRoute();
    plays.clear();
    click(app->panel().cmdTapeNext);
    EXPECT_EQ(plays,
        QStringList {QStringLiteral("S3 ") + dir.filePath(QStringLiteral("pre.wav")) + " wait"});
}

namespace {

// The panel with an engine whose files are there but whose start is left
// for later, as on a machine with speech installed: the fake engine is made
// off the GUI thread when it is first needed.
class LaterSpeechPanelTest : public TapePanelBase
{
protected:
    void SetUp() override
    {
        TapePanelBase::SetUp();
        ASSERT_TRUE(dir.isValid());
        SpeechEngine::setFactory(
            [this]() -> std::unique_ptr<SpeechEngine> {
                ++made;
                if (!startWorks)
                    return nullptr;
                return std::make_unique<FakeSpeechEngine>(script);
            },
            [this] { return filesThere; });
    }

    void loadList()
    {
        writeRoute(5);
        write(QStringLiteral("1tp.csv"), Cp932::encode(QStringLiteral("発車します,0,0\n")));
        setRoute();
    }

    std::atomic<int> made {0};
    bool startWorks = true;
    bool filesThere = true;
};

} // namespace

TEST_F(LaterSpeechPanelTest, TheFilesDecideTheFrameAndTheFirstListStartsTheEngine)
{
    startApp();
    frmCtl &p = app->panel();
    EXPECT_TRUE(p.grpM_Tape->isEnabled());
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用可"));
    QTest::qWait(20);
    EXPECT_EQ(made, 0) << "the engine started before anything needed it";

    loadList();
    // Pressed before the engine is ready: the entry is said once it is.
    click(p.cmdTapeNext);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return FakeSpeechEngine::spoken(script.log) == QStringList({"発車します"}); }, 5000))
        << script.log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用可"));
    EXPECT_TRUE(p.cmdTapeNext->isEnabled());

    // Stop reaches the engine now that it is there.
    script.log.clear();
    click(p.cmdTapeStop);
    EXPECT_EQ(script.log, QStringList({"stop"}));
}

TEST_F(LaterSpeechPanelTest, TheSettingsButtonWaitsForTheStartAndOpensTheDialog)
{
    startApp();
    loadList();
    frmCtl &p = app->panel();
    FakeSpeechEngine::cancelNextSettings(script);
    click(p.cmdTapeSet);
    EXPECT_TRUE(script.log.contains(QStringLiteral("settings 音声の調節")))
        << script.log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(made, 1);
}

TEST_F(LaterSpeechPanelTest, AStartThatFailsLaterClosesTheFrameAsAFailedCreation)
{
    startWorks = false;
    startApp();
    frmCtl &p = app->panel();
    EXPECT_TRUE(p.grpM_Tape->isEnabled());
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用可"));

    loadList();
    click(p.cmdTapeNext);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return p.grpM_Tape->title() == QStringLiteral("音合使用不可"); }, 5000));
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    EXPECT_FALSE(app->tape().SpeechAvailable());
    EXPECT_TRUE(script.log.isEmpty());

    // Neither a new list nor display clear and back opens it again.
    setRoute();
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    p.Check1->click();
    p.Check1->click();
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    click(p.cmdTapeNext); // ends quietly
    EXPECT_EQ(made, 1);
}

TEST_F(LaterSpeechPanelTest, TheSettingsButtonOfAFailedStartClosesTheFrame)
{
    startWorks = false;
    startApp();
    loadList();
    frmCtl &p = app->panel();
    click(p.cmdTapeSet);
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    EXPECT_TRUE(script.log.isEmpty());
}

TEST_F(LaterSpeechPanelTest, MissingFilesShowNoSpeechFromTheFirstPicture)
{
    filesThere = false;
    startApp();
    frmCtl &p = app->panel();
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    EXPECT_EQ(p.grpM_Tape->title(), QStringLiteral("音合使用不可"));
    loadList();
    EXPECT_FALSE(p.grpM_Tape->isEnabled());
    QTest::qWait(20);
    EXPECT_EQ(made, 0);
}
