#include "ride/RideCaptions.h"
#include "ride/RideCaptionFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

using namespace RideCaptions;

// A cue starts on the first frame that sounds its speech: the frame whose
// own sample is the speech's first or later, at 30 and 60 frames a second.
TEST(RideCaptionsTest, ASampleFallsOnTheFirstFrameThatSoundsIt)
{
    for (const int fps : {30, 60}) {
        SCOPED_TRACE(fps);
        qint64 frame = 0;
        for (qint64 sample = 0; sample < 5 * 48000; ++sample) {
            // The frame the renderer takes at i * 1000 / fps milliseconds.
            while ((frame * 1000 / fps) * 48 < sample)
                ++frame;
            ASSERT_EQ(frameAtSample(sample, fps), frame) << "sample " << sample;
        }
    }
    // And far into a long ride, past any 32-bit product.
    EXPECT_EQ(frameAtSample(qint64(10) * 3600 * 48000, 30), qint64(10) * 3600 * 30);
}

TEST(RideCaptionsTest, CueTimesAreTheFormatsOwn)
{
    const struct
    {
        qint64 ms;
        const char *vtt, *srt;
    } cases[] = {
        {0, "00:00:00.000", "00:00:00,000"},
        {33, "00:00:00.033", "00:00:00,033"},
        {61'005, "00:01:01.005", "00:01:01,005"},
        {3'723'456, "01:02:03.456", "01:02:03,456"},
        {36'000'000, "10:00:00.000", "10:00:00,000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cueTime(c.ms, QLatin1Char('.')), QString::fromLatin1(c.vtt));
        EXPECT_EQ(cueTime(c.ms, QLatin1Char(',')), QString::fromLatin1(c.srt));
    }
    // A frame's time never reaches into the frame before it.
    EXPECT_EQ(frameMs(1, 30), 33);
    EXPECT_EQ(frameMs(2, 30), 66);
    EXPECT_EQ(frameMs(3, 60), 50);
}

namespace {

Ride sample()
{
    Ride r;
    r.fps = 30;
    r.frames = 30 * 20;
    r.stops = {{QStringLiteral("一番町"), 0}, {QStringLiteral("｜中央《ちゅうおう》駅前"), 121},
        {QStringLiteral("終点"), 400}};
    r.speeches = {
        {QStringLiteral("次は、｜中央駅前《ちゅうおうえきまえ》です。\n\n<A&B> 母恋《ぼこい》へ"), 31,
            95},
        // Cut off by the video's end.
        {QStringLiteral("終点です。"), 590, 660},
        // Never heard: stopped as it began.
        {QStringLiteral("無音"), 300, 300},
    };
    return r;
}

} // namespace

TEST(RideCaptionsTest, WebVttCarriesTheReadingsAsRubyAndTheStopsAtTheTop)
{
    EXPECT_EQ(webVtt(sample(), true).toStdString(),
        QStringLiteral("WEBVTT\n"
                       "\n"
                       "00:00:01.033 --> 00:00:03.166\n"
                       "次は、<ruby>中央駅前<rt>ちゅうおうえきまえ</rt></ruby>です。\n"
                       "&lt;A&amp;B&gt; <ruby>母恋<rt>ぼこい</rt></ruby>へ\n"
                       "\n"
                       "00:00:04.033 --> 00:00:08.033 line:0\n"
                       "<ruby>中央<rt>ちゅうおう</rt></ruby>駅前\n"
                       "\n"
                       "00:00:13.333 --> 00:00:17.333 line:0\n"
                       "終点\n"
                       "\n"
                       "00:00:19.666 --> 00:00:20.000\n"
                       "終点です。\n")
            .toStdString());
    // Without stop cues, the announcements alone.
    EXPECT_FALSE(webVtt(sample(), false).contains(QStringLiteral("line:0")));
    EXPECT_EQ(webVtt(Ride {}, true), QStringLiteral("WEBVTT\n"));
}

TEST(RideCaptionsTest, SrtCarriesThePlainTextNumberedInOrder)
{
    EXPECT_EQ(srt(sample(), false).toStdString(),
        QStringLiteral("1\n"
                       "00:00:01,033 --> 00:00:03,166\n"
                       "次は、中央駅前です。\n"
                       "<A&B> 母恋へ\n"
                       "\n"
                       "2\n"
                       "00:00:19,666 --> 00:00:20,000\n"
                       "終点です。\n")
            .toStdString());
    // A stop's cue ends at the next step when that comes first.
    Ride quick = sample();
    quick.speeches.clear();
    quick.stops[2].frame = 150;
    EXPECT_EQ(srt(quick, true).toStdString(),
        QStringLiteral("1\n00:00:04,033 --> 00:00:05,000\n中央駅前\n\n"
                       "2\n00:00:05,000 --> 00:00:09,000\n終点\n")
            .toStdString());
}

// The chapters of the file are every stop shown; the sites' list merges
// those shorter than 10 s into the one before, the last one included.
TEST(RideCaptionsTest, ChaptersAreTheStopsAndTheSitesListMergesShortOnes)
{
    const auto ride = [](std::initializer_list<std::pair<const char *, qint64>> stops,
                          qint64 seconds) {
        Ride r;
        r.fps = 30;
        r.frames = seconds * 30;
        for (const auto &[name, frame] : stops)
            r.stops.append({QString::fromUtf8(name), frame});
        return r;
    };
    const struct
    {
        const char *what;
        Ride ride;
        const char *list;
    } cases[] = {
        {"far apart", ride({{"一番町", 0}, {"二番町", 12 * 30}, {"終点", 30 * 30}}, 45),
            "0:00 一番町\n0:12 二番町\n0:30 終点\n"},
        {"a short one goes into the one before",
            ride({{"一番町", 0}, {"二番町", 12 * 30}, {"三番町", 20 * 30}, {"終点", 40 * 30}}, 60),
            "0:00 一番町\n0:12 二番町\n0:40 終点\n"},
        // 9.97 s apart in frames, 10 s apart in the whole seconds the list shows.
        {"whole seconds", ride({{"一番町", 0}, {"二番町", 10 * 30 + 29}, {"終点", 20 * 30 + 28}}, 40),
            "0:00 一番町\n0:10 二番町\n0:20 終点\n"},
        {"a short last one", ride({{"一番町", 0}, {"二番町", 15 * 30}, {"終点", 29 * 30}}, 35),
            "0:00 一番町\n0:15 二番町\n"},
        {"the first at 0:00 whatever it is", ride({{"一番町", 0}, {"二番町", 3 * 30}}, 30),
            "0:00 一番町\n"},
        {"past an hour", ride({{"一番町", 0}, {"終点", 3725 * 30}}, 3800),
            "0:00:00 一番町\n1:02:05 終点\n"},
        {"ruby in a name", ride({{"｜母恋《ぼこい》駅前", 0}}, 20), "0:00 母恋駅前\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chapterList(c.ride).toStdString(), std::string(c.list));
    }

    // The file's chapters: each stop to the next, a stop left in the frame
    // it was reached having none.
    const Ride r = ride({{"一番町", 0}, {"二番町", 95}, {"三番町", 95}, {"終点", 200}}, 10);
    EXPECT_EQ(chapters(r),
        (QList<Chapter> {{QStringLiteral("一番町"), 0, 95}, {QStringLiteral("三番町"), 95, 200},
            {QStringLiteral("終点"), 200, 300}}));
    // The sites' chapters cover the video from its start to its end.
    const QList<Chapter> site = siteChapters(cases[1].ride);
    ASSERT_EQ(site.size(), 3);
    EXPECT_EQ(site[0].begin, 0);
    EXPECT_EQ(site[0].end, site[1].begin);
    EXPECT_EQ(site[1].end, 40 * 30);
    EXPECT_EQ(site[2].end, 60 * 30);
}

TEST(RideCaptionsTest, TheFilesGoBesideTheVideoAllOrNone)
{
    EXPECT_EQ(besideVideo(QStringLiteral("/a/ride.webm"), QStringLiteral(".vtt")),
        QStringLiteral("/a/ride.vtt"));
    EXPECT_EQ(besideVideo(QStringLiteral("/a.b/ride"), QStringLiteral(".srt")),
        QStringLiteral("/a.b/ride.srt"));
    EXPECT_EQ(besideVideo(QStringLiteral("/a/.webm"), QStringLiteral(".srt")),
        QStringLiteral("/a/.webm.srt"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("ride.webm"));
    const QString old = dir.filePath(QStringLiteral("ride.vtt"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const RideCaptionFiles::Which all {true, true, true, true};
    // The third file fails as a full disk does: the first two stay as they were.
    const RideCaptionFiles::Written failed = RideCaptionFiles::write(sample(), video, all,
        [](WholeFileSet::Step step, qsizetype file) {
            return step == WholeFileSet::Step::Write && file == 2 ? ENOSPC : 0;
        });
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.place, dir.filePath(QStringLiteral("ride.chapters.txt")));
    EXPECT_TRUE(failed.paths.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"ride.vtt"});
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    const RideCaptionFiles::Written written = RideCaptionFiles::write(sample(), video, all);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_EQ(written.paths,
        (QStringList {old, dir.filePath(QStringLiteral("ride.srt")),
            dir.filePath(QStringLiteral("ride.chapters.txt"))}));
    QFile list(dir.filePath(QStringLiteral("ride.chapters.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readAll()), chapterList(sample()));
}
