/*
 * Renders short scripted rides on route 7 or 8 to video frames and sound samples through
 * RideRenderer, and checks both against known values. The script text is parsed to actions, the
 * renderer hands back frames and samples through two hooks, and the fixture helper gathers them
 * into one result with a hash for each frame. Expected boards come from an application driven by
 * mouse clicks, expected sound from the tone that the fixture wrote. Rendering replaces
 * process-wide test handlers, so they are set again after each render, before other code relies on
 * them.
 */
#include "Hy3Bytes.h"
#include "RecordFixture.h"
#include "app/KirevoApp.h"
#include "board/BoardModel.h"
#include "board/BoardModelSettings.h"
#include "board/Form1.h"
#include "dialogs/MessageBox.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"
#include "record/RideRenderer.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"
#include "sound/mdlSndAPI.h"
#include "speech/SpeechEngine.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <map>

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
    };

    // Times in wantedMs count from the start of the video, lamp test included, so the script's
    // first action falls at 3000.
    Rendered render(const QByteArray &script, const QList<qint64> &wantedMs = {},
        const QStringList &extraSettings = {})
    {
        Rendered r;
        RideRenderer::Options o;
        o.settingsPath = settings(extraSettings);
        o.route = QStringLiteral("7");
        o.scale = 1;
        o.startTime = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
        const RideScript::Result parsed = RideScript::parse(script);
        // EXPECT is used because a googletest ASSERT needs a function returning void, and this one
        // returns a value.
        EXPECT_TRUE(parsed.ok());
        o.script = parsed.actions;
        // The hooks capture r and o by reference; both outlive the render call below.
        o.frameHook = [&](const QImage &frame, qint64 index) {
            const qint64 t = index * 1000 / o.fps;
            r.hashes.append(QCryptographicHash::hash(
                QByteArrayView(frame.constBits(), frame.sizeInBytes()), QCryptographicHash::Sha1));
            for (qint64 w : wantedMs) {
                // Each frame covers a half-open span, so a wanted time matches a single frame. At
                // 30 frames a second, frame 123 covers 4100 up to but not including 4133.
                if (w >= t && w < (index + 1) * 1000 / o.fps)
                    r.frames[w] = frame;
            }
        };
        // Blocks are joined in order of arrival; left and right samples alternate.
        o.audioHook
            = [&](std::span<const qint16> s) { r.audio.insert(r.audio.end(), s.begin(), s.end()); };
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
        // The factory gives a null engine, so later code in the test gets no speech.
        SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
    }
};

} // namespace

TEST_F(RideRendererTest, TheSameScriptGivesTheSameFramesEveryTime)
{
    // The steps fall at 4 s and 4.5 s and the return at 7.5 s, so 6000 and 7000 both show stop 3,
    // the one with the long name.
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
    // The step comes at 4000, so 3500 still shows stop 1 and 4500 shows stop 2.
    const Rendered r = render("wait 1\nforward\nwait 1\n", {3500, 4500});
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    ASSERT_EQ(r.frames.size(), 2u);
    const QImage one = boardAt(1), two = boardAt(2);
    // Were the two boards alike, the comparisons below would pass even if the ride never moved.
    ASSERT_NE(one, two);
    EXPECT_EQ(r.frames.at(3500), one);
    EXPECT_EQ(r.frames.at(4500), two);
}

TEST_F(RideRendererTest, TheStepSoundPlaysAtTheStepAndSilenceElsewhere)
{
    const Rendered r = render("wait 1\nforward\nwait 1\n");
    ASSERT_TRUE(r.outcome.ok);
    EXPECT_EQ(r.outcome.durationMs, 5000);
    // Five seconds at 48000 frames, two samples each, make 480000.
    ASSERT_EQ(r.audio.size(), std::size_t(5 * 48000 * 2));
    const std::size_t step = 4 * 48000; // after the 3 s lamp test and the wait
    const std::vector<qint16> expected = stepSamples();
    for (std::size_t i = 0; i < step * 2; ++i)
        ASSERT_EQ(r.audio[i], 0) << "sound before the step at frame " << i / 2;
    // The mono tone must appear unchanged in both channels, from frame 192000 up to 201600.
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
    // The 0.2 s sound adds to the ride: 3000 + 1000 + 200 + 1000. The board is held from 4000 to
    // 4200, so 4100 still matches 3900 and 4300 does not.
    EXPECT_EQ(r.outcome.durationMs, 5200);
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames.at(4100), r.frames.at(3900));
    EXPECT_NE(r.frames.at(4300), r.frames.at(3900));
}

TEST_F(RideRendererTest, ARouteThatCannotBeSetIsReported)
{
    RideRenderer::Options o;
    o.settingsPath = settings();
    // The fixture writes route 7 alone, so this test's folder has no file for route 8.
    o.route = QStringLiteral("8");
    o.script = QList<RideScript::Action> {};
    const RideRenderer::Outcome out = RideRenderer::render(o);
    // This test calls the renderer directly, without the helper that restores the handlers.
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
    // The file must be absent at the start, or its absence at the end would prove nothing.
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
