/*
 * Renders rides with speech and checks that cues, chapters and the subtitle track fall on the
 * ride's own frames. render notes for each frame its hash and whether the engine speaks, and the
 * first test works out the expected frame numbers from these lists. The other tests read the
 * written files back with parsers and demuxers of their own. Times are compared as frame numbers
 * at 30 frames a second, which frameAtMs works out from milliseconds. Tests that need real speech
 * are skipped where no engine is installed, and containers that cannot be encoded are passed over.
 */
#include "MediaReadBack.h"
#include "app/KirevoApp.h"
#include "dialogs/MessageBox.h"
#include "platform/SystemClock.h"
#include "settings/SettingsLocation.h"
#include "platform/Cp932.h"
#include "record/BoardFrame.h"
#include "record/RecordFixture.h"
#include "record/RecordModule.h"
#include "ride/RideRenderer.h"
#include "speech/EspeakSpeechEngine.h"
#include "speech/SpeechEngine.h"
#include "speech/mdlM_Tape.h"

#include <gst/gst.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <tuple>

namespace {

using Chapters = QList<std::tuple<QString, gint64, gint64>>; // title, start, stop in ns

// The chapters a demuxer finds in the file, as a player reads them.
Chapters chaptersIn(const QString &path)
{
    Chapters out;
    // Without GStreamer the list stays empty, just as for a file without chapters.
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return out;
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *src = gst_element_factory_make("filesrc", nullptr);
    GstElement *demux = gst_element_factory_make(
        path.endsWith(QLatin1String(".mp4")) ? "qtdemux" : "matroskademux", nullptr);
    // The pipeline takes over both elements, so releasing it at the end releases them too.
    gst_bin_add_many(GST_BIN(pipeline), src, demux, nullptr);
    gst_element_link(src, demux);
    g_object_set(src, "location", QFile::encodeName(path).constData(), nullptr);
    // Each stream into a sink of its own, so that the file plays through.
    g_signal_connect(demux, "pad-added", G_CALLBACK(+[](GstElement *d, GstPad *pad, gpointer) {
        // The demuxer makes its pads only once it has read the file's streams, so the sinks cannot
        // be linked beforehand.
        GstElement *sink = gst_element_factory_make("fakesink", nullptr);
        GstElement *bin = GST_ELEMENT(gst_element_get_parent(d));
        gst_bin_add(GST_BIN(bin), sink);
        // A new element starts in the NULL state; without being brought to the pipeline's state it
        // would not take the data.
        gst_element_sync_state_with_parent(sink);
        GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        // Asking for the pad and for the parent each gave a reference of its own, which must be
        // given back.
        gst_object_unref(sinkPad);
        gst_object_unref(bin);
    }),
        nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    for (;;) {
        // Gives up after 20 seconds without one of these messages, so that a stuck pipeline cannot
        // hang the test.
        GstMessage *m = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
            GstMessageType(GST_MESSAGE_TOC | GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (!m)
            break;
        const bool toc = GST_MESSAGE_TYPE(m) == GST_MESSAGE_TOC;
        if (toc) {
            GstToc *t = nullptr;
            gst_message_parse_toc(m, &t, nullptr);
            // The table of contents has two levels: the chapters are the entries beneath the top
            // ones, so only those are collected.
            for (GList *e = gst_toc_get_entries(t); e; e = e->next) {
                for (GList *c = gst_toc_entry_get_sub_entries(static_cast<GstTocEntry *>(e->data));
                     c; c = c->next) {
                    auto *entry = static_cast<GstTocEntry *>(c->data);
                    gint64 start = -1, stop = -1;
                    gst_toc_entry_get_start_stop_times(entry, &start, &stop);
                    // The tag call hands over a copy that is freed below. Without a title the
                    // pointer stays null, which gives an empty string and is fine for g_free.
                    gchar *title = nullptr;
                    if (const GstTagList *tags = gst_toc_entry_get_tags(entry))
                        gst_tag_list_get_string(tags, GST_TAG_TITLE, &title);
                    out.append({QString::fromUtf8(title), start, stop});
                    g_free(title);
                }
            }
            gst_toc_unref(t);
        }
        gst_message_unref(m);
        // A table without chapters does not end the wait, as a later one may bring them; an error
        // or the end of the file does.
        if (toc && !out.isEmpty())
            break;
        if (!toc)
            break;
    }
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return out;
}

// The boxes at the top of an MP4 file, in order.
QStringList topLevelBoxes(const QString &path)
{
    QFile f(path);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray b = f.readAll();
    qsizetype at = 0;
    // A box begins with eight bytes, its size and its four-letter type. A first box of size 24
    // puts the next one at 24. Size 1 means that a 64-bit size follows the type, and size 0 that
    // the box runs to the end of the file.
    while (at + 8 <= b.size()) {
        // Each byte goes through quint8 first, because a plain char of 0x80 or more may be
        // negative and would spoil the sum.
        const auto be32 = [&](qsizetype p) {
            return quint64(quint8(b[p])) << 24 | quint64(quint8(b[p + 1])) << 16
                | quint64(quint8(b[p + 2])) << 8 | quint64(quint8(b[p + 3]));
        };
        quint64 size = be32(at);
        if (size == 1 && at + 16 <= b.size())
            size = be32(at + 8) << 32 | be32(at + 12);
        else if (size == 0)
            size = quint64(b.size() - at);
        out.append(QString::fromLatin1(b.mid(at + 4, 4)));
        // A size smaller than the header itself is broken, and following it could leave the loop
        // on the same spot.
        if (size < 8)
            break;
        at += qsizetype(size);
    }
    return out;
}

// A cue as a player shows it: its text from the first frame at or after its
// start to the first frame at or after its end.
struct FramedCue
{
    QString text;
    qint64 begin = 0;
    qint64 end = 0;
    bool operator==(const FramedCue &) const = default;
    // GoogleTest prints the cues through this when a comparison fails.
    friend std::ostream &operator<<(std::ostream &os, const FramedCue &c)
    {
        return os << c.text.toStdString() << " [" << c.begin << ", " << c.end << ")";
    }
};

// Rounds up to the first frame at or after the time: 700 ms gives 21999 / 1000 = 21, and 701 ms
// gives 22029 / 1000 = 22. Cue times are cut to whole milliseconds, and this brings them back:
// frame 22 is written as 733 ms, and 22989 / 1000 is 22 again.
qint64 frameAtMs(qint64 ms) { return (ms * 30 + 999) / 1000; }

// The SRT's cues, read from its text.
QList<FramedCue> srtCues(const QString &srt)
{
    QList<FramedCue> out;
    // Groups 1 to 4 are the start, 5 to 8 the end and 9 the text, which runs over further lines
    // until an empty one.
    static const QRegularExpression cue(QStringLiteral(
        "\\d+\\n(\\d\\d):(\\d\\d):(\\d\\d),(\\d{3}) --> (\\d\\d):(\\d\\d):(\\d\\d),(\\d{3})\\n([^\\n]+(?:\\n[^\\n]+)*)"));
    for (auto it = cue.globalMatch(srt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto ms = [&](int i) {
            // For 00:01:02,500 this is (1 * 60 + 2) * 1000 + 500 = 62500 ms, which is frame 1875.
            return ((m.captured(i).toLongLong() * 60 + m.captured(i + 1).toLongLong()) * 60
                       + m.captured(i + 2).toLongLong())
                * 1000
                + m.captured(i + 3).toLongLong();
        };
        out.append({m.captured(9), frameAtMs(ms(1)), frameAtMs(ms(5))});
    }
    return out;
}

// A hash stands for a frame, so that a whole ride can be kept cheaply. It covers the raw bytes, so
// two images match only if their format agrees as well as their picture.
QByteArray hashOf(const QImage &frame)
{
    return QCryptographicHash::hash(
        QByteArrayView(frame.constBits(), frame.sizeInBytes()), QCryptographicHash::Sha1);
}

// A file that cannot be opened reads as empty text, which then fails the caller's comparison.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class RideCaptionsRenderTest : public RecordFixture
{
protected:
    // Both lists grow by one entry per frame, so the same index means the same frame in each.
    struct Rendered
    {
        RideRenderer::Outcome outcome;
        QList<QByteArray> hashes; // every frame
        QList<bool> speaking; // at every frame
    };

    // A ride of route 7 with two announcements, the first read with ruby.
    Rendered render(const std::function<void(RideRenderer::Options &)> &adjust = {})
    {
        write(QStringLiteral("7tp.csv"),
            Cp932::encode(QStringLiteral("\"次は、｜二番町《にばんちょう》です。\",0,0\r\n"
                                         "\"終点《しゅうてん》です。\",0,0\r\n")));
        Rendered r;
        RideRenderer::Options o;
        o.settingsPath = settings();
        o.route = QStringLiteral("7");
        o.scale = 1;
        o.startTime = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
        // "wait speech" lets the first announcement run to its end, while "tape stop" cuts the
        // second after half a second. The waits around them leave silent frames that keep the two
        // apart.
        const RideScript::Result script = RideScript::parse(
            "wait 0.7\ntape next\nwait speech\nwait 0.45\nforward\nwait 0.3\n"
            "tape next\nwait 0.5\ntape stop\nwait 1\n");
        EXPECT_TRUE(script.ok());
        o.script = script.actions;
        // The program exists only inside the render call. beforeRide passes its address out, and
        // the frame hook relies on having it before the first frame.
        KirevoApp *program = nullptr;
        o.beforeRide = [&program](KirevoApp &app) { program = &app; };
        o.frameHook = [&](const QImage &frame, qint64) {
            r.hashes.append(hashOf(frame));
            // Without an engine the frame counts as silent; status 1 is what counts as speaking
            // here.
            SpeechEngine *engine = program->tape().engine();
            r.speaking.append(engine && engine->status() == 1);
        };
        // Applied last, so that a test can change anything set above.
        if (adjust)
            adjust(o);
        r.outcome = RideRenderer::render(o);
        MessageBox::setTestMode(true);
        MessageBox::clearTestState();
        SystemClock::setSleepHandler([](int) {});
        SettingsLocation::setFolderOverride(settingsDir->path());
        SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
        return r;
    }
};

} // namespace

// The cues and chapters against the ride's own frames: a cue from the first
// frame that sounds its speech to the first that no longer does (the
// second cut short by "tape stop"), the second stop's chapter from the
// first frame that shows it.
TEST_F(RideCaptionsRenderTest, CuesAndChaptersFallOnTheRidesOwnFrames)
{
    if (!EspeakSpeechEngine::installed())
        GTEST_SKIP() << "no speech engine here";
    const Rendered r = render();
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    const RideCaptions::Ride &ride = r.outcome.captions;

    QList<std::pair<qint64, qint64>> runs; // frames that sound speech
    // Gathers speaking frames into runs whose end is the first silent frame. Speech on frames 21,
    // 22 and 23 starts as {21, 22} and grows to {21, 24}, the same form as a cue's begin and end.
    for (qsizetype i = 0; i < r.speaking.size(); ++i) {
        if (r.speaking[i] && (i == 0 || !r.speaking[i - 1]))
            runs.append({i, i + 1});
        else if (r.speaking[i])
            runs.last().second = i + 1;
    }
    // Both counts are asserted, because the loop below indexes the two lists.
    ASSERT_EQ(runs.size(), 2);
    ASSERT_EQ(ride.speeches.size(), 2);
    EXPECT_EQ(ride.speeches[0].text, QStringLiteral("次は、｜二番町《にばんちょう》です。"));
    EXPECT_EQ(ride.speeches[1].text, QStringLiteral("終点《しゅうてん》です。"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ride.speeches[i].begin, runs[i].first);
        EXPECT_EQ(ride.speeches[i].end, runs[i].second);
    }
    // "tape stop" half a second into the second announcement.
    EXPECT_EQ(ride.speeches[1].end - ride.speeches[1].begin, 15);

    // The board at stop 2 is obtained apart from the ride, and the first frame with the same hash
    // is where the stop appears. A result of -1 would mean that it was never shown, and 0 that the
    // ride began there.
    const qsizetype second = r.hashes.indexOf(hashOf(boardAt(2)));
    ASSERT_GT(second, 0);
    EXPECT_EQ(ride.stops,
        (QList<RideCaptions::Stop> {{stopName(1), 0}, {stopName(2), qint64(second)}}));
    EXPECT_EQ(ride.frames, r.hashes.size());
}

// The files beside the video and the chapters inside it, read back.
TEST_F(RideCaptionsRenderTest, TheFilesBesideTheVideoAndTheChaptersInsideIt)
{
    if (!EspeakSpeechEngine::installed())
        GTEST_SKIP() << "no speech engine here";
    for (const auto container : {MediaEncoder::Container::WebM, MediaEncoder::Container::Mp4}) {
        const bool webm = container == MediaEncoder::Container::WebM;
        SCOPED_TRACE(webm ? "WebM" : "MP4");
        if (!RecordModule::canEncode(container))
            continue;
        const QString out = data.filePath(webm ? QStringLiteral("ride.webm") : QStringLiteral("ride.mp4"));
        const Rendered r = render([&](RideRenderer::Options &o) {
            o.outputPath = out;
            o.container = container;
            o.webVtt = o.srt = o.stopCues = o.chapters = true;
        });
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        const RideCaptions::Ride &ride = r.outcome.captions;
        ASSERT_EQ(ride.speeches.size(), 2);
        ASSERT_EQ(ride.stops.size(), 2);
        const QString vtt = data.filePath(QStringLiteral("ride.vtt"));
        const QString srt = data.filePath(QStringLiteral("ride.srt"));
        const QString list = data.filePath(QStringLiteral("ride.chapters.txt"));
        EXPECT_EQ(r.outcome.sideFiles, (QStringList {vtt, srt, list}));

        // Frame 21 becomes 700 ms and frame 22 becomes 733, cut and not rounded. WebVTT writes a
        // point before the milliseconds and SRT a comma.
        const auto at = [&](qint64 frame, char decimal) {
            return RideCaptions::cueTime(frame * 1000 / 30, QLatin1Char(decimal));
        };
        // WebVTT keeps the reading as ruby, while the SRT below has only the base text.
        const QString first = at(ride.speeches[0].begin, '.') + QStringLiteral(" --> ")
            + at(ride.speeches[0].end, '.')
            + QStringLiteral("\n次は、<ruby>二番町<rt>にばんちょう</rt></ruby>です。\n");
        EXPECT_TRUE(readText(vtt).startsWith(QStringLiteral("WEBVTT\n\n") + first))
            << readText(vtt).toStdString();
        // The arrow after the time shows that a cue starts at the second stop, not merely that one
        // ends there.
        EXPECT_TRUE(readText(vtt).contains(at(ride.stops[1].frame, '.') + QStringLiteral(" --> ")))
            << readText(vtt).toStdString();
        EXPECT_TRUE(readText(srt).startsWith(QStringLiteral("1\n") + at(ride.speeches[0].begin, ',')
            + QStringLiteral(" --> ") + at(ride.speeches[0].end, ',')
            + QStringLiteral("\n次は、二番町です。\n")))
            << readText(srt).toStdString();
        EXPECT_TRUE(readText(srt).contains(QStringLiteral("\n終点です。\n")));
        // The stops are closer than the sites' shortest chapter.
        EXPECT_EQ(readText(list), QStringLiteral("0:00 一番町\n"));

        // The copy that took the chapters plays whole.
        const MediaReadBack video = MediaReadBack::read(out);
        ASSERT_TRUE(video.ok) << video.error.toStdString();
        EXPECT_EQ(video.frames, ride.frames);
        const Chapters inside = chaptersIn(out);
        if (webm) {
            EXPECT_TRUE(r.outcome.chaptersInVideo);
            // Frame 45 is 45 * 1000000000 / 30 ns, or 1.5 seconds. The first chapter ends where
            // the second begins, and the last one ends with the ride.
            const gint64 step = gint64(ride.stops[1].frame) * GST_SECOND / 30;
            const gint64 end = gint64(ride.frames) * GST_SECOND / 30;
            EXPECT_EQ(inside,
                (Chapters {{stopName(1), 0, step}, {stopName(2), step, end}}));
        } else {
            // MP4's muxer writes no chapters: the list beside it alone.
            EXPECT_FALSE(r.outcome.chaptersInVideo);
            EXPECT_TRUE(inside.isEmpty());
        }
        // Both containers use the same names for the files beside the video, so one left from the
        // first round could hide that the second wrote none.
        for (const QString &f : {out, vtt, srt, list})
            QFile::remove(f);
    }
}

// A video that fails takes no subtitles or list with it.
TEST_F(RideCaptionsRenderTest, AFailedVideoLeavesNoFilesBesideIt)
{
    // A folder of its own, so that whatever is listed at the end was left by this ride.
    const QString out = data.filePath(QStringLiteral("out/ride.webm"));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("out"))));
    const Rendered r = render([&](RideRenderer::Options &o) {
        o.outputPath = out;
        o.webVtt = o.srt = o.chapters = true;
        // Answers yes from the first time it is asked, which makes the render fail without a
        // broken encoder.
        o.cancelled = [] { return true; };
    });
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_TRUE(r.outcome.sideFiles.isEmpty());
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("out")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {});
}

// The subtitle track inside the video, read back by its demuxer: the same
// cues as the SRT beside it, each starting and ending on the same frames;
// MP4 for video sites keeps its index at the front through the copy. A
// video without subtitle files has no track.
TEST_F(RideCaptionsRenderTest, TheSubtitleTrackInsideTheVideoIsTheSrtsCues)
{
    if (!EspeakSpeechEngine::installed())
        GTEST_SKIP() << "no speech engine here";
    using C = MediaEncoder::Container;
    // Subtitles and chapters are switched separately, with a plain WebM and a plain MP4 among the
    // cases, so that the track is seen to follow the srt option and not the chapters.
    const struct
    {
        C container;
        const char *name;
        bool subtitles;
        bool chapters;
    } cases[] = {
        {C::WebM, "ride.webm", true, true},
        {C::WebM, "plain.webm", false, true},
        {C::Mp4, "ride.mp4", true, false},
        {C::Mp4Web, "web.mp4", true, false},
        {C::Mp4, "plain.mp4", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!RecordModule::canEncode(c.container))
            continue;
        // Each case gets its own folder, so that the listing below can be compared exactly.
        const QString folder = data.filePath(QStringLiteral("out-") + QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString out = folder + QLatin1Char('/') + QLatin1String(c.name);
        const Rendered r = render([&](RideRenderer::Options &o) {
            o.outputPath = out;
            o.container = c.container;
            o.srt = c.subtitles;
            o.chapters = c.chapters;
        });
        ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        EXPECT_EQ(r.outcome.subtitlesInVideo, c.subtitles);
        // The copy step leaves none of its own files behind.
        QStringList written {QString::fromLatin1(c.name)};
        if (c.chapters)
            written.append(RideCaptions::besideVideo(written[0], QStringLiteral(".chapters.txt")));
        if (c.subtitles)
            written.append(RideCaptions::besideVideo(written[0], QStringLiteral(".srt")));
        // The folder is listed by name, so the expected names are sorted too.
        written.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            written);
        const SubtitleReadBack track = SubtitleReadBack::read(out);
        ASSERT_TRUE(track.ok) << track.error.toStdString();
        // The copy plays whole, every frame of the ride in it.
        const MediaReadBack video = MediaReadBack::read(out);
        ASSERT_TRUE(video.ok) << video.error.toStdString();
        EXPECT_EQ(video.frames, r.outcome.captions.frames);
        // The chapters must still be there when a subtitle track goes into the same file; their
        // times are checked in the test above.
        if (c.container == C::WebM && c.chapters) {
            EXPECT_EQ(chaptersIn(out).size(), 2);
        }
        if (c.container == C::Mp4Web) {
            // With "moov", the index, ahead of the media data in "mdat", a player can begin before
            // it has the whole file.
            const QStringList boxes = topLevelBoxes(out);
            EXPECT_LT(boxes.indexOf(QStringLiteral("moov")), boxes.indexOf(QStringLiteral("mdat")))
                << boxes.join(QLatin1Char(' ')).toStdString();
        }
        const QString srtPath = RideCaptions::besideVideo(out, QStringLiteral(".srt"));
        if (!c.subtitles) {
            EXPECT_TRUE(track.cues.isEmpty());
            EXPECT_TRUE(track.caps.isEmpty()) << track.caps.toStdString();
            EXPECT_FALSE(QFile::exists(srtPath));
            continue;
        }
        EXPECT_TRUE(track.caps.startsWith(QStringLiteral("text/x-raw"))) << track.caps.toStdString();
        QList<FramedCue> inside;
        for (const SubtitleReadBack::Cue &cue : track.cues) {
            // Nanoseconds are cut to milliseconds first and only then turned into frames, the same
            // path as the SRT's times: 733000000 ns is 733 ms and so frame 22. The duration is
            // added before the cut, so that two cuts cannot lose a millisecond.
            inside.append({cue.text, frameAtMs(cue.ptsNs / 1000000),
                frameAtMs((cue.ptsNs + cue.durationNs) / 1000000)});
        }
        const QList<FramedCue> beside = srtCues(readText(srtPath));
        const RideCaptions::Ride &ride = r.outcome.captions;
        ASSERT_EQ(ride.speeches.size(), 2);
        // The SRT is held against the ride's own frames first and the track against the SRT after
        // it, so a failure shows which of the two is off.
        EXPECT_EQ(beside,
            (QList<FramedCue> {
                {QStringLiteral("次は、二番町です。"), ride.speeches[0].begin, ride.speeches[0].end},
                {QStringLiteral("終点です。"), ride.speeches[1].begin, ride.speeches[1].end}}));
        EXPECT_EQ(inside, beside);
    }
}
