#include "Hy3Bytes.h"
#include "app/KirevoApp.h"
#include "board/BoardModel.h"
#include "board/BoardModelSettings.h"
#include "board/BuiltInPanel.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"
#include "record/RecordFixture.h"
#include "ride/RideRenderer.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"
#include "sound/mdlSndAPI.h"
#include "speech/EspeakSpeechEngine.h"
#include "speech/SpeechEngine.h"
#include "speech/mdlM_Tape.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <map>

// An encoder that takes its file and then fails a frame or a piece of
// sound, but says at the end that all went well.
class FailingEncoder : public MediaEncoder
{
public:
    enum class Fails { Frame, Audio };
    explicit FailingEncoder(Fails fails)
        : m_fails(fails)
    { }
    bool start(const Settings &settings, QString *) override
    {
        QFile file(settings.path);
        return file.open(QIODevice::WriteOnly) && file.write("WEBM", 4) == 4;
    }
    bool addFrame(const QImage &, qint64 index) override
    {
        return m_fails != Fails::Frame || index < 40;
    }
    bool addAudio(std::span<const qint16>) override
    {
        return m_fails != Fails::Audio || ++m_pieces < 40;
    }
    bool finish(QString *) override { return true; }
    qint64 droppedFrames() const override { return 0; }
    QString failure() override { return {}; }

private:
    Fails m_fails;
    int m_pieces = 0;
};

namespace {

class RideRendererTest : public RecordFixture
{
protected:
    struct Rendered
    {
        RideRenderer::Outcome outcome;
        std::map<qint64, QImage> frames; // by time in ms, the wanted ones
        QList<QByteArray> hashes; // every frame
        std::vector<qint16> audio;
        QImage last; // the video's last frame
    };

    Rendered render(const QByteArray &script, const QList<qint64> &wantedMs = {},
        const QStringList &extraSettings = {},
        const std::function<void(RideRenderer::Options &)> &adjust = {})
    {
        Rendered r;
        RideRenderer::Options o;
        o.settingsPath = settings(extraSettings);
        o.route = QStringLiteral("7");
        o.scale = 1;
        o.startTime = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
        const RideScript::Result parsed = RideScript::parse(script);
        EXPECT_TRUE(parsed.ok());
        o.script = parsed.actions;
        o.frameHook = [&](const QImage &frame, qint64 index) {
            const qint64 t = index * 1000 / o.fps;
            r.hashes.append(QCryptographicHash::hash(
                QByteArrayView(frame.constBits(), frame.sizeInBytes()), QCryptographicHash::Sha1));
            for (qint64 w : wantedMs) {
                if (w >= t && w < (index + 1) * 1000 / o.fps)
                    r.frames[w] = frame;
            }
        };
        o.audioHook
            = [&](std::span<const qint16> s) { r.audio.insert(r.audio.end(), s.begin(), s.end()); };
        r.last = QImage();
        const auto hook = o.frameHook;
        o.frameHook = [&r, hook](const QImage &frame, qint64 index) {
            hook(frame, index);
            r.last = frame;
        };
        if (adjust)
            adjust(o);
        r.outcome = RideRenderer::render(o);
        restoreSeams();
        return r;
    }

    // The renderer puts the real clock, pause and boxes back as it ends.
    void restoreSeams()
    {
        MessageBox::setTestMode(true);
        MessageBox::clearTestState();
        SystemClock::setSleepHandler([](int) {});
        SettingsLocation::setFolderOverride(settingsDir->path());
        SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
    }
};

} // namespace

TEST_F(RideRendererTest, TheSameScriptGivesTheSameFramesEveryTime)
{
    const QByteArray script = "wait 1\nforward\nwait 0.5\nforward\nwait 3\nback\nwait 1\n";
    const Rendered first = render(script, {6000, 7000});
    ASSERT_TRUE(first.outcome.ok) << first.outcome.message.toStdString();
    const Rendered second = render(script);
    ASSERT_TRUE(second.outcome.ok);
    // The 3 s lamp test and the script's 5.5 s, at 30 frames a second.
    EXPECT_EQ(first.hashes.size(), 90 + 30 + 15 + 90 + 30);
    EXPECT_EQ(first.hashes, second.hashes);
    // The long name scrolls on the video's clock: its frames differ.
    ASSERT_EQ(first.frames.size(), 2u);
    EXPECT_NE(first.frames.at(6000), first.frames.at(7000));
}

TEST_F(RideRendererTest, FramesHoldTheFaresAndNameOfTheStopInForce)
{
    const Rendered r = render("wait 1\nforward\nwait 1\n", {3500, 4500});
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    ASSERT_EQ(r.frames.size(), 2u);
    const QImage one = boardAt(1), two = boardAt(2);
    ASSERT_NE(one, two);
    EXPECT_EQ(r.frames.at(3500), one);
    EXPECT_EQ(r.frames.at(4500), two);
}

TEST_F(RideRendererTest, TheStepSoundPlaysAtTheStepAndSilenceElsewhere)
{
    const Rendered r = render("wait 1\nforward\nwait 1\n");
    ASSERT_TRUE(r.outcome.ok);
    EXPECT_EQ(r.outcome.durationMs, 5000);
    ASSERT_EQ(r.audio.size(), std::size_t(5 * 48000 * 2));
    const std::size_t step = 4 * 48000; // after the 3 s lamp test and the wait
    const std::vector<qint16> expected = stepSamples();
    for (std::size_t i = 0; i < step * 2; ++i)
        ASSERT_EQ(r.audio[i], 0) << "sound before the step at frame " << i / 2;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(r.audio[(step + i) * 2], expected[i]) << "left, frame " << i;
        ASSERT_EQ(r.audio[(step + i) * 2 + 1], expected[i]) << "right, frame " << i;
    }
    for (std::size_t i = (step + expected.size()) * 2; i < r.audio.size(); ++i)
        ASSERT_EQ(r.audio[i], 0) << "sound after the step at frame " << i / 2;
}

TEST_F(RideRendererTest, ASoundPlayedToItsEndHoldsTheBoardOnTheVideosClock)
{
    // The step sound played to its end: the board changes only after it.
    const Rendered r = render("wait 1\nforward\nwait 1\n", {3900, 4100, 4300},
        {QStringLiteral("Option6(0) = -1"), QStringLiteral("Option6(1) = 0")});
    ASSERT_TRUE(r.outcome.ok);
    EXPECT_EQ(r.outcome.durationMs, 5200);
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames.at(4100), r.frames.at(3900));
    EXPECT_NE(r.frames.at(4300), r.frames.at(3900));
}

TEST_F(RideRendererTest, ARouteThatCannotBeSetIsReported)
{
    RideRenderer::Options o;
    o.settingsPath = settings();
    o.route = QStringLiteral("8");
    o.script = QList<RideScript::Action> {};
    const RideRenderer::Outcome out = RideRenderer::render(o);
    restoreSeams();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.place, QStringLiteral("系統 8"));
    EXPECT_FALSE(out.message.isEmpty());
}

TEST_F(RideRendererTest, AChosenModelAndItsPagesFollowTheVideosClockAndLeaveTheUsersChoice)
{
    // Forty ticket numbers: two pages on the standard board.
    write(QStringLiteral("8.hy3"), Hy3Bytes::numberedRoute(40));
    const QString userChoice = BoardModelSettings::filePath();
    ASSERT_FALSE(QFileInfo::exists(userChoice));

    const auto ride = [&](std::optional<BoardModel::Id> model) {
        RideRenderer::Options o;
        o.settingsPath = settings();
        o.route = QStringLiteral("8");
        o.scale = 1;
        o.startTime = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
        o.model = model;
        o.pageSeconds = 2;
        // Both pages hold a ticket on board from stop 33 on.
        const RideScript::Result parsed
            = RideScript::parse(QByteArray("forward\n").repeated(32) + "wait 9\n");
        EXPECT_TRUE(parsed.ok());
        o.script = parsed.actions;
        QList<QByteArray> hashes;
        QSize size;
        o.frameHook = [&](const QImage &frame, qint64) {
            size = frame.size();
            hashes.append(QCryptographicHash::hash(
                QByteArrayView(frame.constBits(), frame.sizeInBytes()), QCryptographicHash::Sha1));
        };
        const RideRenderer::Outcome out = RideRenderer::render(o);
        restoreSeams();
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return std::pair {hashes, size};
    };

    const auto [paged, standardSize] = ride(std::nullopt);
    EXPECT_EQ(standardSize, QSize(563, 234));
    // After the lamp test the pages turn every 2 s of the video, not of the
    // wall clock: the last seconds show both pages, the same way each time.
    const QList<QByteArray> tail = paged.mid(paged.size() - 4 * 30);
    EXPECT_GE(QSet<QByteArray>(tail.begin(), tail.end()).size(), 2);
    EXPECT_EQ(ride(std::nullopt).first, paged);

    const auto [wide, wideSize] = ride(BoardModel::Id::Led60);
    EXPECT_EQ(wideSize, BoardModel::of(BoardModel::Id::Led60).boardSize());
    EXPECT_FALSE(wide.isEmpty());
    // The ride's model is its own: the user's choice is as it was.
    EXPECT_FALSE(QFileInfo::exists(userChoice));
}

TEST_F(RideRendererTest, TheLastFrameShowsTheBoardAfterThePlan)
{
    // The route setting ends after the lamp test's frames, and actions after
    // the last wait change the board: the video still shows how it stands.
    const struct
    {
        const char *script;
        int stop;
        qint64 frames;
    } cases[] = {
        {"", 1, 91},
        {"forward\n", 2, 91},
        {"wait 1\nforward\n", 2, 121},
        {"wait 1\n", 1, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const Rendered r = render(c.script);
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        EXPECT_EQ(r.outcome.frames, c.frames);
        EXPECT_EQ(r.hashes.size(), c.frames);
        EXPECT_EQ(r.last, boardAt(c.stop));
    }
}

TEST_F(RideRendererTest, TheClockBoxesTickOnTheVideosClock)
{
    // The clock boxes shown, as a board with a clock shows them; restoring
    // the display starts the clock.
    const auto withClock = [](RideRenderer::Options &o) {
        o.beforeRide = [](KirevoApp &app) {
            app.board().TimeDegit(0)->show();
            app.board().TimeDegit(1)->show();
        };
    };
    const struct
    {
        QTime start;
        bool hourTurns;
    } cases[] = {{QTime(8, 30, 50), false}, {QTime(8, 59, 50), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        const Rendered r = render("clear on\nclear off\nwait 12\n", {4000, 9000, 14000}, {},
            [&](RideRenderer::Options &o) {
                withClock(o);
                o.startTime = QDateTime(QDate(2026, 4, 1), c.start);
            });
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        ASSERT_EQ(r.frames.size(), 3u);
        const auto clock
            = [&](qint64 ms, int i) { return r.frames.at(ms).copy(BuiltInPanel::clockRect(i)); };
        // The same within the minute; 10 s into the video the minute turns
        // (a blank box would not), and at 9:00 the hour too.
        EXPECT_EQ(clock(4000, 1), clock(9000, 1));
        EXPECT_NE(clock(4000, 1), clock(14000, 1));
        EXPECT_EQ(clock(4000, 0) != clock(14000, 0), c.hourTurns);
    }
}

TEST_F(RideRendererTest, AFailedFrameOrSoundWriteCommitsNothing)
{
    const QString out = data.filePath(QStringLiteral("out/ride.webm"));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("out"))));
    for (const FailingEncoder::Fails fails :
        {FailingEncoder::Fails::Frame, FailingEncoder::Fails::Audio}) {
        SCOPED_TRACE(int(fails));
        const Rendered r
            = render("wait 1\nforward\nwait 1\n", {}, {}, [&](RideRenderer::Options &o) {
                  o.outputPath = out;
                  o.encoderFactory = [fails] { return std::make_unique<FailingEncoder>(fails); };
              });
        EXPECT_FALSE(r.outcome.ok);
        EXPECT_EQ(r.outcome.place, out);
        EXPECT_FALSE(r.outcome.message.isEmpty());
        EXPECT_EQ(QDir(data.filePath(QStringLiteral("out")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {});
    }
}

// The demo route and its announcements, driven by the example script of
// the recording guide and by the automatic ride: each announcement of the
// next stop finds the board on that stop, one stop after the last one.
TEST_F(RideRendererTest, TheGuidesExampleAndTheDemoRideMoveOneStopAStep)
{
    if (!EspeakSpeechEngine::installed())
        GTEST_SKIP() << "no speech engine here";
    QFile guide(QStringLiteral(KIREVO_SOURCE_DIR "/docs/recording.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    const qsizetype example = text.indexOf(QStringLiteral("例（`ride.txt`）"));
    ASSERT_GE(example, 0);
    const qsizetype open = text.indexOf(QStringLiteral("```\n"), example) + 4;
    const qsizetype close = text.indexOf(QStringLiteral("```"), open);
    ASSERT_GT(close, open);
    const RideScript::Result script = RideScript::parse(text.sliced(open, close - open).toUtf8());
    ASSERT_TRUE(script.ok()) << script.error.toStdString();

    const struct
    {
        const char *what;
        std::optional<QList<RideScript::Action>> plan;
        int announced; // the stops named "次は"
    } cases[]
        = {{"the guide's example", script.actions, 2}, {"the automatic ride", std::nullopt, 13}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KirevoApp *program = nullptr;
        // The board's stop at the last frame of each announcement, that is
        // after its step and any step the script adds before the next one.
        struct Seen
        {
            int stop = 0;
            QString said, name;
        };
        std::map<int, Seen> stopAt;
        const Rendered r = render("", {}, {}, [&](RideRenderer::Options &o) {
            o.route = QStringLiteral("1");
            o.fareFolder = QStringLiteral(KIREVO_SOURCE_DIR "/demo");
            o.tapeFolder = QStringLiteral(KIREVO_SOURCE_DIR "/demo");
            o.script = c.plan;
            o.autoStopMs = 500;
            o.beforeRide = [&program](KirevoApp &app) { program = &app; };
            o.frameHook = [&](const QImage &, qint64) {
                const int pos = program->tape().GetTapePos();
                if (pos < 1)
                    return;
                const int stop = program->dataIo().CurStopIndex + 1;
                stopAt[pos] = {stop, program->tape().TapeList().at(pos - 1).Text,
                    program->dataIo().row(stop).StopName};
            };
        });
        QList<int> stops; // at each "next stop" announcement
        QStringList mismatches;
        for (const auto &[pos, seen] : stopAt) {
            if (!seen.said.startsWith(QStringLiteral("次は、")))
                continue;
            stops.append(seen.stop);
            if (!seen.said.contains(seen.name))
                mismatches.append(seen.said + QStringLiteral(" / ") + seen.name);
        }
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(stops.size(), c.announced);
        for (qsizetype i = 0; i < stops.size(); ++i)
            EXPECT_EQ(stops[i], 2 + i);
    }
}

TEST_F(RideRendererTest, ProgressNeverGoesBackAndIsWholeOnlyAfterTheLastFrame)
{
    // An announcement's speech holds the ride for as long as it is said, a
    // length no plan knows: the share must still rise through it and end
    // with the ride.
    const bool speech = EspeakSpeechEngine::installed();
    const struct
    {
        const char *script;
        bool speaks;
    } cases[] = {
        {"wait 0.5\ntape next\nwait speech\nwait 0.5\n", true},
        {"wait 1\nforward\n", false},
        {"forward\n", false}, // no wait at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        if (c.speaks && !speech) {
            ADD_FAILURE() << "no speech engine here";
            continue;
        }
        struct Told
        {
            RideRenderer::Progress p;
            qint64 frames; // written before it was told
        };
        QList<Told> told;
        qint64 frames = 0;
        const Rendered r = render(c.script, {}, {}, [&](RideRenderer::Options &o) {
            o.route = QStringLiteral("1");
            o.fareFolder = QStringLiteral(KIREVO_SOURCE_DIR "/demo");
            o.tapeFolder = QStringLiteral(KIREVO_SOURCE_DIR "/demo");
            o.frameHook = [&](const QImage &, qint64) { ++frames; };
            o.progress = [&](const RideRenderer::Progress &p) { told.append({p, frames}); };
        });
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        ASSERT_FALSE(told.isEmpty());
        const Told &end = told.constLast();
        EXPECT_EQ(end.p.done, end.p.total);
        EXPECT_EQ(end.frames, r.outcome.frames);
        EXPECT_EQ(end.p.videoMs, r.outcome.durationMs);
        double before = 0;
        qint64 stalledSince = -1; // the video time the share last rose
        qint64 longestStall = 0;
        qint64 wentBackAt = -1, wholeAt = -1; // the first video times they did
        for (qsizetype i = 0; i < told.size(); ++i) {
            const RideRenderer::Progress &p = told[i].p;
            ASSERT_GT(p.total, 0);
            const double share = double(p.done) / double(p.total);
            if (share < before && wentBackAt < 0)
                wentBackAt = p.videoMs;
            if (i + 1 < told.size() && p.done >= p.total && wholeAt < 0)
                wholeAt = p.videoMs;
            if (share > before || stalledSince < 0)
                stalledSince = p.videoMs;
            else if (before > 0)
                longestStall = std::max(longestStall, p.videoMs - stalledSince);
            before = std::max(before, share);
        }
        EXPECT_EQ(wentBackAt, -1) << "the share went back";
        EXPECT_EQ(wholeAt, -1) << "whole before the ride ended, of " << r.outcome.durationMs << " ms";
        if (c.speaks) {
            // The speech is longer than the plan's own waits, and the share
            // moves on through it.
            EXPECT_GT(r.outcome.durationMs, 3000 + 1000 + 1000);
            EXPECT_LE(longestStall, 500);
        }
    }
}
