#include "FullDisk.h"
#include "MediaReadBack.h"
#include "RecordFixture.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "platform/SystemClock.h"
#include "platform/TerminationSignals.h"
#include "panel/PanelActions.h"
#include "record/LiveRecorder.h"
#include "platform/StreamedFile.h"
#include "record/RecordingMark.h"
#include "record/RecordingRecovery.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <csignal>

#include <signal.h>

namespace {

// How far two pictures of the board are apart, on a small grey scale.
double difference(const QImage &a, const QImage &b)
{
    const QSize size(96, 32);
    const QImage x = a.scaled(size).convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.scaled(size).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < size.width(); ++col)
            sum += std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col]));
    return sum / (size.width() * size.height());
}

class LiveRecorderTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(videos.isValid());
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
        // The handler just counts, so a test can tell that the app asked to end, and that it did
        // so once, while the test process lives on.
        app->setExitHandler([this] { ++exits; });
        app->start();
        // Starts from the values in force and changes two of them, so the other options stay as
        // the app had them.
        IniRecords::Settings records = app->optionValues();
        records.folder.Text2[0] = data.path();
        records.sound.txtSelectSound[7] = data.filePath(QStringLiteral("step.wav"));
        app->SetOptionInfo(records);
        app->recorder().setFolder(videos.path());
        frmCtl &panel = app->panel();
        // The same clicks in the same order as in boardAt(): they leave the board at stop 1 of
        // four, so drive() has a next stop to go to.
        for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
                 panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
            QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void TearDown() override
    {
        // The app goes first, while the folders and the rest of the base class's set-up still
        // stand.
        app.reset();
        RecordFixture::TearDown();
    }

    // Drives the board for a while, as a driver would, in real time.
    void drive()
    {
        // qWait() runs the event loop, so timers and painting go on while it waits. The 600 ms
        // after the click leave room for the whole 0.2 s step sound.
        QTest::qWait(400);
        QTest::mouseClick(app->panel().Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(600);
    }

    QStringList files() const
    {
        // Hidden and system files count too, so a leftover working file beside the video makes the
        // count in check() wrong.
        return QDir(videos.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The one recording there is plays to its end with a second of frames.
    MediaReadBack expectPlayableRecording()
    {
        // The work is in check() because the ASSERT macros return without a value and so need a
        // void function. After a failed ASSERT the video returned here may be incomplete.
        MediaReadBack video;
        check(video);
        return video;
    }

    void check(MediaReadBack &video)
    {
        // A stopped recording is finished off the GUI thread.
        app->recorder().waitUntilFinished();
        const QStringList names = files();
        ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(names[0].startsWith(QStringLiteral("KirevoVoz4-")));
        EXPECT_TRUE(names[0].endsWith(QStringLiteral("-系統7.webm"))) << names[0].toStdString();
        video = MediaReadBack::read(QDir(videos.path()).filePath(names[0]), {200});
        ASSERT_TRUE(video.ok) << video.error.toStdString();
        EXPECT_GE(video.frames, 25);
        EXPECT_GE(video.audio.size(), std::size_t(48000 * 2 * 8 / 10));
        // The step sound the forward press played is in it.
        double loudest = 0;
        for (std::size_t from = 0; from + 2400 <= video.audio.size() / 2; from += 1200) {
            double sum = 0;
            for (std::size_t i = from; i < from + 2400; ++i)
                sum += double(video.audio[i * 2]) * video.audio[i * 2];
            loudest = std::max(loudest, std::sqrt(sum / 2400));
        }
        EXPECT_GT(loudest, 2000);
    }

    // Apart from the data folder, which holds the route and the sound, so that files() sees just
    // what the recorder wrote.
    QTemporaryDir videos;
    std::unique_ptr<KirevoApp> app;
    int exits = 0;
};

} // namespace

TEST_F(LiveRecorderTest, TheMenuEntryStartsAndStopsWithAMarkWhileItRecords)
{
    Form1 &board = app->board();
    QAction *record = board.recordAction();
    ASSERT_TRUE(board.actions().contains(record));
    EXPECT_EQ(record->text(), QStringLiteral("録画開始"));
    record->trigger();
    ASSERT_TRUE(app->recorder().isRecording());
    EXPECT_EQ(record->text(), QStringLiteral("録画停止"));
    RecordingMark *mark = board.findChild<RecordingMark *>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    // Copied while the mark exists: it is gone once recording stops, and the pointer with it.
    const QRect markPlace = mark->geometry();
    drive();
    record->trigger();
    EXPECT_FALSE(app->recorder().isRecording());
    EXPECT_EQ(record->text(), QStringLiteral("録画開始"));
    // No events run between the trigger and this line, so the mark has to be gone by the time the
    // action returns.
    EXPECT_EQ(board.findChild<RecordingMark *>(), nullptr);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    const MediaReadBack video = expectPlayableRecording();
    EXPECT_EQ(app->recorder().droppedFrames(), 0);
    // The mark is for the driver, not for the video: no red dot in a frame.
    ASSERT_EQ(video.at.size(), 1u);
    const QImage frame = video.at.begin()->second;
    ASSERT_EQ(frame.size(), board.size() * LiveRecorder::Scale);
    // A point inside the mark, moved from board to video pixels. If Scale were 2, a mark at (4, 4)
    // would give (26, 26).
    const QPoint dot = (markPlace.topLeft() + QPoint(9, 9)) * LiveRecorder::Scale;
    const QRgb pixel = frame.pixel(dot);
    // Compares red with green instead of asking for an exact colour, since encoding shifts colours
    // a little.
    EXPECT_LT(qRed(pixel) - qGreen(pixel), 40) << std::hex << pixel;
}

TEST_F(LiveRecorderTest, ThePanelsKeyStartsAndStops)
{
    frmCtl &panel = app->panel();
    panel.activateWindow();
    // A shortcut fires only in the active window, so without this a key press without effect would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::keyClick(&panel, Qt::Key_F9);
    ASSERT_TRUE(app->recorder().isRecording());
    drive();
    QTest::keyClick(&panel, Qt::Key_F9);
    EXPECT_FALSE(app->recorder().isRecording());
    expectPlayableRecording();
}

TEST_F(LiveRecorderTest, ClosingThePanelWithYesFinishesTheFile)
{
    app->board().recordAction()->trigger();
    drive();
    // Queued before close(), because the question comes up inside that call.
    MessageBox::queueAnswer(MessageBox::Yes);
    app->panel().close();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(app->recorder().isRecording());
    expectPlayableRecording();
}

TEST_F(LiveRecorderTest, ClosingThePanelWithNoKeepsRecording)
{
    app->board().recordAction()->trigger();
    MessageBox::queueAnswer(MessageBox::No);
    app->panel().close();
    EXPECT_EQ(exits, 0);
    // The test ends here with the recording still running, so TearDown() destroys the app in that
    // state.
    EXPECT_TRUE(app->recorder().isRecording());
}

TEST_F(LiveRecorderTest, ATerminationSignalFinishesTheFile)
{
    // Has to exist before the signal is raised: the default action of SIGTERM would end the test
    // process.
    TerminationSignals requests;
    app->shutDownOn(requests);
    app->board().recordAction()->trigger();
    drive();
    std::raise(SIGTERM);
    QElapsedTimer waited;
    waited.start();
    // The exit comes through the event loop, which qWait() keeps running. After 5 s the loop gives
    // up, and the count below reports the failure instead of a hang.
    while (exits == 0 && waited.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(exits, 1);
    expectPlayableRecording();
}

TEST_F(LiveRecorderTest, ALogOffWithoutQuestionsFinishesTheFile)
{
    app->board().recordAction()->trigger();
    drive();
    // No answer is queued here, and the session's end must still come back true with the file
    // finished.
    EXPECT_TRUE(app->endSession(false));
    EXPECT_EQ(exits, 1);
    expectPlayableRecording();
}

TEST_F(LiveRecorderTest, ARecordingThatCannotBeWrittenSaysSoAndLeavesNothing)
{
    // 7.hy3 is a plain file, so no folder can be made below it, whatever rights the user has.
    app->recorder().setFolder(data.filePath(QStringLiteral("7.hy3/videos")));
    app->board().recordAction()->trigger();
    EXPECT_FALSE(app->recorder().isRecording());
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes()[0].text, QStringLiteral("録画できません"));
    EXPECT_TRUE(MessageBox::shownBoxes()[0].detail.contains(QStringLiteral("7.hy3")));
    EXPECT_EQ(app->board().recordAction()->text(), QStringLiteral("録画開始"));
}

TEST_F(LiveRecorderTest, AFullDiskStopsAtOnceKeepsWhatWasWrittenAndSaysSoWithoutBlocking)
{
    SmallTmpfs disk("size=160k,nr_inodes=64,mode=0700");
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    LiveRecorder &live = app->recorder();
    live.setFolder(disk.path());
    frmCtl &panel = app->panel();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::keyClick(&panel, Qt::Key_F9);
    ASSERT_TRUE(live.isRecording());
    QElapsedTimer waited;
    waited.start();
    // A bound for a loaded machine only: the small disk fills in seconds.
    while (live.isRecording() && waited.elapsed() < 90000) {
        QTest::mouseClick(panel.Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(100);
    }
    ASSERT_FALSE(live.isRecording()) << "the recording ran on over a full disk";
    live.waitUntilFinished();
    EXPECT_EQ(app->board().findChild<RecordingMark *>(), nullptr);
    EXPECT_EQ(app->board().recordAction()->text(), QStringLiteral("録画開始"));
    // No modal box: the notice is a window of its own that waits for nothing.
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    auto *notice = app->board().window()->findChild<QMessageBox *>(
        QStringLiteral("RecordingStoppedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The part written is a visible file that plays, and the notice names it.
    const QStringList kept = disk.files();
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(kept[0].startsWith(QStringLiteral("KirevoVoz4-"))) << kept[0].toStdString();
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral(".webm"))) << kept[0].toStdString();
    EXPECT_TRUE(notice->informativeText().contains(kept[0])) << notice->informativeText().toStdString();
    const QString path = disk.filePath(kept[0]);
    const MediaReadBack video = MediaReadBack::read(path);
    EXPECT_TRUE(video.ok) << video.error.toStdString();
    EXPECT_GE(video.frames, 1);

    // The panel still answers while the notice is up.
    QTest::mouseClick(panel.Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(notice->isVisible());

    // The next press tries again; what was kept stays, whatever it says.
    QTest::keyClick(&panel, Qt::Key_F9);
    if (live.isRecording())
        QTest::keyClick(&panel, Qt::Key_F9);
    EXPECT_TRUE(QFile::exists(path));
}

// The file is finished off the GUI thread; when it cannot be, the panel
// is told by a notice that waits for no answer, and nothing is left.
TEST_F(LiveRecorderTest, AFileThatCannotBeFinishedAfterTheStopIsToldByANotice)
{
    QTemporaryDir gone;
    ASSERT_TRUE(gone.isValid());
    LiveRecorder &live = app->recorder();
    live.setFolder(gone.filePath(QStringLiteral("videos")));
    QSignalSpy finished(&live, &LiveRecorder::finished);
    app->board().recordAction()->trigger();
    ASSERT_TRUE(live.isRecording());
    QTest::qWait(300);
    // The folder goes while it records: the file cannot take its name.
    ASSERT_TRUE(QDir(gone.path()).removeRecursively());
    app->board().recordAction()->trigger();
    EXPECT_FALSE(live.isRecording());
    EXPECT_EQ(app->board().recordAction()->text(), QStringLiteral("録画開始"));
    live.waitUntilFinished();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][1].toBool());
    EXPECT_FALSE(finished[0][2].toString().isEmpty());
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    auto *notice = app->board().window()->findChild<QMessageBox *>(
        QStringLiteral("RecordingStoppedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_TRUE(notice->informativeText().startsWith(QStringLiteral("録画を保存できませんでした")))
        << notice->informativeText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone.path()));
    // The next recording starts as ever.
    live.setFolder(videos.path());
    app->board().recordAction()->trigger();
    ASSERT_TRUE(live.isRecording());
    drive();
    app->board().recordAction()->trigger();
    expectPlayableRecording();
    EXPECT_EQ(finished.size(), 2);
    EXPECT_TRUE(finished[1][1].toBool());
}

TEST_F(LiveRecorderTest, RecordingsStartedInTheSameSecondKeepNamesOfTheirOwn)
{
    SystemClock::setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(8, 15, 3)));
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        app->board().recordAction()->trigger();
        ASSERT_TRUE(app->recorder().isRecording());
        QTest::qWait(300);
        app->board().recordAction()->trigger();
        ASSERT_FALSE(app->recorder().isRecording());
        app->recorder().waitUntilFinished();
        made.append(QFileInfo(app->recorder().path()).fileName());
    }
    const QString first = QStringLiteral("KirevoVoz4-2026-12-20_08-15-03-系統7");
    EXPECT_EQ(made,
        QStringList({first + QStringLiteral(".webm"), first + QStringLiteral("-2.webm"),
            first + QStringLiteral("-3.webm")}));
    QStringList names = files();
    names.sort();
    made.sort();
    EXPECT_EQ(names, made);
    for (const QString &name : made) {
        const MediaReadBack video = MediaReadBack::read(QDir(videos.path()).filePath(name));
        EXPECT_TRUE(video.ok) << name.toStdString() << ": " << video.error.toStdString();
    }
}

TEST_F(LiveRecorderTest, AStalledGuiThreadLeavesNoGapTheVideoRunsAsLongAsTheRecording)
{
    QElapsedTimer wall;
    app->board().recordAction()->trigger();
    wall.start();
    ASSERT_TRUE(app->recorder().isRecording());
    QTest::qWait(300);
    // The GUI thread is held for a second, as a sound played to its end holds it.
    QThread::msleep(1000);
    QTest::qWait(300);
    // Between the last frame the recording could take and the end of the stop.
    const qint64 atLeast = wall.elapsed() - 100;
    app->board().recordAction()->trigger();
    const qint64 atMost = wall.elapsed();
    ASSERT_FALSE(app->recorder().isRecording());
    EXPECT_GE(app->recorder().heldFrames(), 25);
    app->recorder().waitUntilFinished();
    const MediaReadBack video = MediaReadBack::read(app->recorder().path());
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    EXPECT_GE(video.frames, atLeast * LiveRecorder::Fps / 1000) << atLeast << " ms recorded";
    EXPECT_LE(video.frames, atMost * LiveRecorder::Fps / 1000 + 1) << atMost << " ms recorded";
}

TEST_F(LiveRecorderTest, ThePanelsKeyStartsAtOnceDuringTheRouteSettingsLampTest)
{
    frmCtl &panel = app->panel();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    bool recordingDuringLamps = false;
    bool markDuringLamps = false;
    SystemClock::setSleepHandler([&](int ms) {
        sleeps.append(ms);
        if (ms != 3000)
            return;
        QTest::keyClick(&panel, Qt::Key_F9);
        recordingDuringLamps = app->recorder().isRecording();
        const RecordingMark *mark = app->board().findChild<RecordingMark *>();
        markDuringLamps = mark && mark->isVisible();
        // A key of the panel pressed meanwhile still waits for the route setting.
        QTest::mouseClick(panel.Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
    });
    for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
             panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(sleeps.contains(3000));
    EXPECT_TRUE(recordingDuringLamps);
    EXPECT_TRUE(markDuringLamps);
    // The forward press ran after the route was set, not inside it.
    EXPECT_EQ(app->dataIo().CurStopIndex, 1);
    ASSERT_TRUE(app->recorder().isRecording());
    QTest::keyClick(&panel, Qt::Key_F9);
    EXPECT_FALSE(app->recorder().isRecording());
}

// The program's own pause, not the tests' stand-in: the event loop runs
// while the lamps are lit, so the key is seen and the lamp test is recorded.
TEST_F(LiveRecorderTest, TheLampTestRunsEventsSoTheKeyRecordsTheLamps)
{
    frmCtl &panel = app->panel();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    SystemClock::setSleepHandler({});
    bool recordingDuringLamps = false;
    bool markDuringLamps = false;
    bool closedDuringLamps = false;
    QImage lampShot;
    bool routeSet = false;
    bool insideRouteSetting = false;
    const auto checkDuringLamps = [&] {
        recordingDuringLamps = app->recorder().isRecording();
        const RecordingMark *mark = app->board().findChild<RecordingMark *>();
        markDuringLamps = mark && mark->isVisible();
        lampShot = app->board().grab().toImage();
        insideRouteSetting = !routeSet;
        // Held input: a key of the panel, and a close request of its window.
        QTest::mouseClick(panel.Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
        MessageBox::queueAnswer(MessageBox::No);
        panel.close();
        closedDuringLamps = !MessageBox::shownBoxes().isEmpty();
    };
    // Timed from the start of the pause, however slowly the machine reaches it.
    QTimer lampWatch;
    lampWatch.setInterval(5);
    QObject::connect(&lampWatch, &QTimer::timeout, &panel, [&] {
        if (!panel.inLampTest())
            return;
        lampWatch.stop();
        QTimer::singleShot(300, &panel, [&] { QTest::keyClick(&panel, Qt::Key_F9); });
        QTimer::singleShot(600, &panel, checkDuringLamps);
    });
    lampWatch.start();
    for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
             panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    routeSet = true;
    EXPECT_TRUE(insideRouteSetting) << "nothing ran during the lamp test";
    EXPECT_TRUE(recordingDuringLamps);
    EXPECT_TRUE(markDuringLamps);
    EXPECT_FALSE(closedDuringLamps) << "the close question opened inside the route setting";
    EXPECT_EQ(app->dataIo().CurStopIndex, 1);
    // The close request is asked once the route is set (answered No here).
    QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes()[0].title, QStringLiteral("Kirevoの終了確認"));
    ASSERT_TRUE(app->recorder().isRecording());
    QTest::qWait(300);
    const QImage afterShot = app->board().grab().toImage();
    app->board().recordAction()->trigger();
    ASSERT_FALSE(app->recorder().isRecording());
    app->recorder().waitUntilFinished();
    // The first frames show the lamp test (every box lit as 888), not the
    // board as the route setting leaves it.
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    const MediaReadBack video
        = MediaReadBack::read(QDir(videos.path()).filePath(names[0]), {100});
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    ASSERT_TRUE(video.at.count(100));
    const QImage first = video.at.at(100);
    EXPECT_LT(difference(first, lampShot), difference(first, afterShot));
}

// A recording that cannot start during the route setting says so once the
// route setting is over, never with a box of its own inside it.
TEST_F(LiveRecorderTest, AStartFailureDuringTheRouteSettingIsToldAfterIt)
{
    frmCtl &panel = app->panel();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // A folder that cannot be made: its parent is a file.
    QFile blocker(videos.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app->recorder().setFolder(videos.filePath(QStringLiteral("file/videos")));
    qsizetype boxesDuringLamps = -1;
    SystemClock::setSleepHandler([&](int ms) {
        sleeps.append(ms);
        if (ms != 3000)
            return;
        QTest::keyClick(&panel, Qt::Key_F9);
        boxesDuringLamps = MessageBox::shownBoxes().size();
    });
    for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
             panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(boxesDuringLamps, 0);
    EXPECT_FALSE(app->recorder().isRecording());
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes()[0].text, QStringLiteral("録画できません"));
    EXPECT_FALSE(MessageBox::shownBoxes()[0].detail.isEmpty());
    // The route was set all the same.
    EXPECT_EQ(app->dataIo().CurStopIndex, 0);
}

namespace {

constexpr const char *HelperFolder = "KIREVO_TEST_RECORD_UNTIL_KILLED";

// The hidden files a recording writes into, in `folder`.
QStringList leftovers(const QString &folder)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (RecordingRecovery::isLeftoverName(name))
            names.append(name);
    return names;
}

} // namespace

// Not a test of its own: the process the recovery test starts and kills,
// recording into the folder it is given until it is killed.
TEST_F(LiveRecorderTest, RecordsUntilKilled)
{
    const QString folder = qEnvironmentVariable(HelperFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the recovery test only";
    app->recorder().setFolder(folder);
    QString why;
    ASSERT_TRUE(app->recorder().start(&why)) << why.toStdString();
    for (;;)
        drive();
}

TEST_F(LiveRecorderTest, AKilledRecordingIsKeptAtTheNextStartAndOneInUseIsLeftAlone)
{
    // A recording in a process killed outright, as kill -9 does.
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HelperFolder), videos.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=LiveRecorderTest.RecordsUntilKilled")});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        const QStringList names = leftovers(videos.path());
        if (!names.isEmpty() && QFileInfo(videos.filePath(names[0])).size() > 20000)
            break;
        QTest::qWait(100);
    }
    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished(10000));
    const QStringList killed = leftovers(videos.path());
    ASSERT_EQ(killed.size(), 1) << files().join(QLatin1Char(' ')).toStdString();

    // A recording still being written, by this process.
    StreamedFile inUse(videos.filePath(QStringLiteral("KirevoVoz4-2027-01-01_00-00-00.webm")),
        StreamedFile::Mode::Fresh);
    QString why;
    ASSERT_TRUE(inUse.open(&why)) << why.toStdString();
    QFile partial(inUse.writePath());
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(100, 'x'));
    partial.close();
    // A hidden file of the same look that no recording of ours wrote.
    QFile other(videos.filePath(QStringLiteral(".holiday.webm.abcdef")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();

    // The next start.
    app.reset();
    app = std::make_unique<KirevoApp>(std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    app->setExitHandler([] {});
    app->start();
    app->recorder().setFolder(videos.path());
    QSignalSpy recovered(&app->recorder(), &LiveRecorder::leftoversRecovered);
    ASSERT_TRUE(recovered.wait(10000));
    const QStringList kept = recovered[0][0].toStringList();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(recovered[0][1].toStringList().isEmpty());
    const QString visible = QFileInfo(kept[0]).fileName();
    EXPECT_EQ(QLatin1Char('.') + visible + killed[0].right(7), killed[0]);
    // What was recorded before the kill plays.
    const MediaReadBack video = MediaReadBack::read(kept[0]);
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    EXPECT_GT(video.frames, 5);
    // The user is told where, once, without a box that waits for an answer.
    const auto *notice = app->board().window()->findChild<QMessageBox *>(
        QStringLiteral("RecordingRecoveredNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_TRUE(notice->informativeText().contains(QDir::toNativeSeparators(kept[0])));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    // The recording in use and the file of someone else's are where they were.
    EXPECT_TRUE(QFileInfo::exists(inUse.writePath()));
    EXPECT_TRUE(other.exists());
    EXPECT_EQ(leftovers(videos.path()), QStringList {QFileInfo(inUse.writePath()).fileName()});
}

// The panel's one way in starts and stops the recording as the board's menu
// does, tells of each change once, and hands back why it could not start.
TEST_F(LiveRecorderTest, ThePanelsWayInStartsAndStopsWithOneNoticeEach)
{
    PanelActions &actions = app->panel().actions();
    QSignalSpy notices(&actions, &PanelActions::stateChanged);
    QList<PanelActions::Result> results;
    const auto reply = [&results](const PanelActions::Result &r) { results.append(r); };

    actions.setRecording(true, reply);
    ASSERT_TRUE(app->recorder().isRecording());
    EXPECT_TRUE(actions.state().recording);
    EXPECT_EQ(app->board().recordAction()->text(), QStringLiteral("録画停止"));
    EXPECT_EQ(notices.count(), 1);
    // Asked again, it is so already: nothing changes and nothing is told.
    actions.setRecording(true, reply);
    EXPECT_EQ(notices.count(), 1);
    drive();
    notices.clear();
    actions.setRecording(false, reply);
    EXPECT_FALSE(actions.state().recording);
    EXPECT_EQ(notices.count(), 1);
    expectPlayableRecording();
    ASSERT_EQ(results.size(), 3);
    for (const PanelActions::Result &r : results)
        EXPECT_TRUE(r.done);

    app->recorder().setFolder(data.filePath(QStringLiteral("7.hy3/videos")));
    notices.clear();
    actions.setRecording(true, reply);
    EXPECT_FALSE(app->recorder().isRecording());
    EXPECT_EQ(notices.count(), 0);
    ASSERT_EQ(results.size(), 4);
    EXPECT_FALSE(results[3].done);
    EXPECT_EQ(results[3].message, QStringLiteral("録画できません"));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(results[3].detail, MessageBox::shownBoxes()[0].detail);
}
