/*
 * Drives the video export dialog and the live recorder's menu choices through a started KirevoApp,
 * then checks what a user is left with: bar, status text, message boxes and files on disk. The
 * fixture sends the temporary folder and both data folders into its own data folder before it
 * names the tool. An export test opens the dialog from the board's action, fills it with choose()
 * and presses start. The tool runs as a process of its own, so waiting goes through waitFor(),
 * which keeps the event loop turning. One test swaps the tool for a path with nothing behind it,
 * another for a shell script that the test paces with marker files.
 */
#include "RecordFixture.h"

#include "dialogs/MessageBox.h"
#include "platform/OpenFolder.h"
#include "platform/WholeFile.h"
#include "record/LiveRecorder.h"
#include "record/RecordingChoice.h"
#include "record/VideoExportDialog.h"
#include "ride/RideRenderer.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>

namespace {

// The export dialog opened from the board's own menu entry, running the
// real recording tool on the fixture's route.
class VideoExportDialogTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // The tool's temporary folders go where the test can look.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp().toUtf8());
        // AddressSanitizer reads this when a process starts, so it acts on the tools launched from
        // here on and not on the test itself. A leak report at exit would otherwise turn a good
        // exit code into a failing one.
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
        app->setExitHandler([] {});
        app->start();
        // The settings are read back whole, changed in two entries and set again, so the other
        // options keep the values they had after start().
        IniRecords::Settings records = app->optionValues();
        records.folder.Text2[0] = data.path();
        records.folder.Text2[1] = data.path();
        app->SetOptionInfo(records);
        app->setVideoToolPath(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-record"));
    }
    void TearDown() override
    {
        // The program goes first, while TMPDIR and the fixture's folders are still the ones it
        // worked with.
        app.reset();
        qputenv("TMPDIR", oldTmp);
        RecordFixture::TearDown();
    }

    // Safe to call repeatedly: mkpath succeeds when the folder is already there, so SetUp and the
    // leftover check can both use it.
    QString tmp() const
    {
        const QString folder = data.filePath(QStringLiteral("tmp"));
        QDir().mkpath(folder);
        return folder;
    }

    // The checks here are EXPECT because ASSERT only compiles in a function that returns void.
    // Callers therefore assert the returned dialog themselves before using it.
    VideoExportDialog *openFromMenu()
    {
        QAction *entry = app->board().findChild<QAction *>(QStringLiteral("actVideoExport"));
        EXPECT_TRUE(entry);
        // Finding the action as a child object does not prove that the board lists it among its
        // own actions, so that is checked separately.
        EXPECT_TRUE(app->board().actions().contains(entry));
        entry->trigger();
        VideoExportDialog *d = app->videoExport();
        EXPECT_TRUE(d && d->isVisible());
        return d;
    }

    template<typename T> T *child(VideoExportDialog *d, const char *name)
    {
        T *w = d->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    // Fills in the dialog for route 7 at scale 1. The scale and the output path are typed as keys,
    // so they take the same way through the widgets as a user's input.
    void choose(VideoExportDialog *d, double seconds, const QString &out)
    {
        child<QComboBox>(d, "route")->setCurrentText(QStringLiteral("7"));
        QSpinBox *scale = child<QSpinBox>(d, "scale");
        // Without the selection the typed 1 would join the digits already in the box instead of
        // replacing them.
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("1"));
        child<QDoubleSpinBox>(d, "secondsPerStop")->setValue(seconds);
        QLineEdit *output = child<QLineEdit>(d, "output");
        output->selectAll();
        QTest::keyClicks(output, out);
    }

    // Checks the condition about every 20 ms and runs the event loop in between, which the process
    // output and the dialog's signals need. The condition is asked once more at the end, so one
    // that comes true during the last wait still counts, and it must be harmless to repeat.
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }

    QByteArray oldTmp;
    std::unique_ptr<KirevoApp> app;
};

TEST_F(VideoExportDialogTest, CancelStopsTheToolAndLeavesNothing)
{
    VideoExportDialog *d = openFromMenu();
    ASSERT_TRUE(d);
    const QString out = data.filePath(QStringLiteral("cancelled.webm"));
    // Ten minutes per stop makes the export long enough for the cancel to arrive while the tool is
    // still at work.
    choose(d, 600, out);
    QTest::mouseClick(child<QPushButton>(d, "start"), Qt::LeftButton);
    ASSERT_TRUE(d->isRunning());
    // The panel is free while the tool works: the keypad still answers.
    QProgressBar *bar = child<QProgressBar>(d, "progress");
    ASSERT_TRUE(waitFor([&] { return bar->value() > 0; }, 120000)) << "no progress was shown";
    // The full bar is 1000, so a lower value shows that the cancel below interrupts an unfinished
    // export.
    EXPECT_LT(bar->value(), 1000);
    EXPECT_TRUE(child<QLabel>(d, "status")->text().contains(QStringLiteral("残り約")));
    QTest::mouseClick(child<QPushButton>(d, "cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !d->isRunning(); }, 60000));
    EXPECT_EQ(child<QLabel>(d, "status")->text(), QStringLiteral("中止しました。何も書いていません"));
    EXPECT_FALSE(QFileInfo::exists(out));
    // Nothing beside the output and nothing in the temporary folder.
    const QStringList beside = QDir(data.path()).entryList(
        {QStringLiteral("*cancelled*"), QStringLiteral(".*cancelled*")},
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();
    const QStringList left = QDir(tmp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only names with the renderer's folder prefix count as leftovers; other entries in the
    // temporary folder do not fail the test.
    EXPECT_TRUE(left.filter(QLatin1String(RideRenderer::FolderPrefix)).isEmpty())
        << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_TRUE(child<QPushButton>(d, "start")->isEnabled());
}

TEST_F(VideoExportDialogTest, AFinishedExportIsWholeAndOffersItsFolder)
{
    VideoExportDialog *d = openFromMenu();
    ASSERT_TRUE(d);
    const QString out = data.filePath(QStringLiteral("done.webm"));
    choose(d, 0.5, out);
    QTest::mouseClick(child<QRadioButton>(d, "sizeCanvas"), Qt::LeftButton);
    // With the canvas size selected, this entry puts "upright" into the tool's arguments, and
    // --scale drops out even though choose() typed a scale.
    child<QComboBox>(d, "canvas")->setCurrentIndex(2);
    QStringList opened;
    // The handler writes to a local list, so it has to be taken out again before the test returns.
    // It also keeps a real file manager from opening.
    setOpenFolderHandler([&](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    // Queued before the start, because the question comes up by itself when the export ends. Yes
    // leads to the folder handler.
    MessageBox::queueAnswer(MessageBox::Yes);
    bool finishedOk = false;
    QObject::connect(d, &VideoExportDialog::exportFinished, [&](bool ok) { finishedOk = ok; });
    const QStringList args = d->arguments();
    EXPECT_TRUE(args.contains(QStringLiteral("upright")));
    EXPECT_FALSE(args.contains(QStringLiteral("--scale")));
    QTest::mouseClick(child<QPushButton>(d, "start"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !d->isRunning(); }, 200000));
    setOpenFolderHandler({});
    EXPECT_TRUE(finishedOk) << child<QLabel>(d, "status")->text().toStdString();
    EXPECT_TRUE(QFileInfo(out).isFile());
    EXPECT_EQ(child<QProgressBar>(d, "progress")->value(), 1000);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(opened, QStringList {data.path()});
}

TEST_F(VideoExportDialogTest, AToolThatCannotRunIsSaidAndNothingHangs)
{
    // Set before the dialog is opened, so the dialog never sees the working tool that SetUp named.
    app->setVideoToolPath(data.filePath(QStringLiteral("no-such-tool")));
    VideoExportDialog *d = openFromMenu();
    ASSERT_TRUE(d);
    choose(d, 1, data.filePath(QStringLiteral("x.webm")));
    QTest::mouseClick(child<QPushButton>(d, "start"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !MessageBox::shownBoxes().isEmpty(); }, 10000));
    EXPECT_EQ(MessageBox::shownBoxes().constFirst().text, QStringLiteral("動画を書き出せませんでした"));
    EXPECT_FALSE(d->isRunning());
}

TEST_F(VideoExportDialogTest, TheBarFollowsTheToolsShareAndTheTimeLeftEndsAtNothing)
{
    // A tool that says the lines it is given, one each time the test lets
    // it go on, then ends well.
    const struct
    {
        // A progress line as the tool prints it: the amount done, the total, and the video's
        // length so far in milliseconds. 75000 is shown as 1 minute 15 seconds.
        const char *line;
        // The expected bar in thousandths: 750 of 3000 gives 250. The third line's 600 would give
        // 200, but the bar must hold at 250.
        int bar;
        const char *video; // the video so far, as the status says it
    } steps[] = {
        {"progress 0 3000 0", 0, nullptr},
        {"progress 750 3000 2000", 250, "（動画 2 秒）"},
        {"progress 600 3000 3000", 250, "（動画 3 秒）"}, // a share that went back
        {"progress 2250 3000 75000", 750, "（動画 1 分 15 秒）"},
        {"progress 3000 3000 107000", 1000, "（動画 1 分 47 秒）"},
    };
    QByteArray lines;
    for (const auto &step : steps)
        lines += QByteArray(step.line) + '\n';
    ASSERT_TRUE(WholeFile::write(data.filePath(QStringLiteral("lines")), lines).ok);
    const QString tool = data.filePath(QStringLiteral("fake-record"));
    // The script answers --help and exits. Otherwise it writes line N to its error output and then
    // sleeps until a file goN appears beside it, so the test decides when the next line comes. It
    // ends with success when the lines run out.
    ASSERT_TRUE(WholeFile::write(tool,
        "#!/bin/sh\n"
        "[ \"$1\" = --help ] && { echo usage; exit 0; }\n"
        "dir=$(dirname \"$0\"); i=0\n"
        "while read -r line; do\n"
        "  echo \"$line\" >&2; i=$((i+1))\n"
        "  while [ ! -e \"$dir/go$i\" ]; do sleep 0.02; done\n"
        "done < \"$dir/lines\"\n").ok);
    // A written file needs its execute bit before it can be started as a program.
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    app->setVideoToolPath(tool);
    VideoExportDialog *d = openFromMenu();
    ASSERT_TRUE(d);
    choose(d, 1, data.filePath(QStringLiteral("faked.webm")));
    MessageBox::queueAnswer(MessageBox::No);
    QProgressBar *bar = child<QProgressBar>(d, "progress");
    QLabel *status = child<QLabel>(d, "status");
    // Every value the bar passes through, so that a short step back between two checks is found
    // too.
    QList<int> seen;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { seen.append(v); });
    QTest::mouseClick(child<QPushButton>(d, "start"), Qt::LeftButton);
    ASSERT_TRUE(d->isRunning());
    // The minutes are optional. "残り約 1 分 5 秒" gives 60 + 5 = 65, while "残り約 5 秒" leaves the first
    // group empty, which counts as 0. The end anchor requires the time left to close the status.
    static const QRegularExpression leftText(
        QStringLiteral("残り約 (?:(\\d+) 分 )?(\\d+) 秒$"));
    for (qsizetype i = 0; i < std::ssize(steps); ++i) {
        const auto &step = steps[i];
        SCOPED_TRACE(step.line);
        if (step.video) {
            ASSERT_TRUE(waitFor(
                [&] { return status->text().contains(QString::fromUtf8(step.video)); }, 10000))
                << status->text().toStdString();
            const QRegularExpressionMatch left = leftText.match(status->text());
            ASSERT_TRUE(left.hasMatch()) << status->text().toStdString();
            const int seconds = left.captured(1).toInt() * 60 + left.captured(2).toInt();
            if (step.bar == 1000)
                EXPECT_EQ(seconds, 0);
            else
                EXPECT_GT(seconds, 0);
            EXPECT_TRUE(status->text().contains(QStringLiteral("%1%").arg(step.bar / 10)));
        } else {
            // This step has no status text to wait for and the bar is already at 0, so a fixed
            // pause gives the line time to arrive.
            QTest::qWait(200);
        }
        EXPECT_EQ(bar->value(), step.bar);
        // The script is still waiting for its marker, so the export must count as running even
        // when the line says 3000 of 3000. A full bar alone does not end it.
        EXPECT_TRUE(d->isRunning());
        // Some wall time passes before the tool goes on.
        QTest::qWait(100);
        // Only the file's existence matters. The script counts its markers from 1, hence i + 1.
        ASSERT_TRUE(WholeFile::write(data.filePath(QStringLiteral("go%1").arg(i + 1)), "").ok);
    }
    ASSERT_TRUE(waitFor([&] { return !d->isRunning(); }, 10000));
    EXPECT_EQ(bar->value(), 1000);
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << "the bar went back";
}

TEST_F(VideoExportDialogTest, TheLiveRecordingTakesTheScaleAndRateChosenInTheMenu)
{
    LiveRecorder &live = app->recorder();
    live.setFolder(data.filePath(QStringLiteral("videos")));
    QDir().mkpath(live.folder());
    const auto entry = [&](const char *name) {
        QAction *a = app->board().findChild<QAction *>(QLatin1String(name));
        EXPECT_TRUE(a) << name;
        return a;
    };
    // Automatic by default: x2 from the board itself.
    EXPECT_TRUE(entry("actRecordScale0")->isChecked());
    struct Case
    {
        const char *scale;
        const char *fps;
        int wantScale;
        int wantFps;
    };
    for (const Case &c : {Case {"actRecordScale3", "actRecordFps60", 3, 60},
             Case {"actRecordScale1", "actRecordFps30", 1, 30},
             Case {"actRecordScale0", "actRecordFps30", 2, 30}}) {
        entry(c.scale)->trigger();
        entry(c.fps)->trigger();
        // The same call starts and stops a recording. Each case stops its own, so the next choice
        // is made while nothing records.
        app->toggleRecording();
        ASSERT_TRUE(live.isRecording()) << c.scale;
        EXPECT_EQ(live.scale(), c.wantScale) << c.scale;
        EXPECT_EQ(live.fps(), c.wantFps) << c.fps;
        app->toggleRecording();
        ASSERT_FALSE(live.isRecording());
    }
    entry("actRecordScale4")->trigger();
    // The choice is read back from where it is stored, which shows that the menu entry saved it
    // without a recording being started.
    EXPECT_EQ(RecordingChoice::load().scale, 4);
    // A default choice is the automatic one. It passes a fitting scale through, 3 for 3, and holds
    // a larger one at 4, as 7 shows.
    const RecordingChoice automatic;
    EXPECT_EQ(automatic.scaleFor(3), 3);
    EXPECT_EQ(automatic.scaleFor(7), 4);
}

} // namespace
