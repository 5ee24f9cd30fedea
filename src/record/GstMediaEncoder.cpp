#include "record/GstMediaEncoder.h"

#include <QFile>
#include <QFileInfo>

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// What a live recording lets wait in front of the encoder before it drops a
// frame: a few seconds of frames at the largest size.
constexpr guint64 LiveQueueBytes = 256ull << 20;
// What a rendering lets wait before the renderer is held up.
constexpr guint64 RenderQueueBytes = 32ull << 20;

bool initialised()
{
    // A function-local static runs the initialisation once, even when several threads ask at the
    // same time, and keeps the answer.
    static const bool ok = gst_init_check(nullptr, nullptr, nullptr);
    return ok;
}

bool hasElement(const char *name)
{
    GstHandles::ObjectUnref unref;
    GstElementFactory *factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    // Finding a factory returns a reference, which has to be given back even though only its
    // existence matters here.
    unref(factory);
    return true;
}

// x264enc (the "ugly" plug-ins) where installed, else OpenH264 (the "bad" ones).
const char *h264Encoder()
{
    for (const char *name : {"x264enc", "openh264enc"}) {
        if (hasElement(name))
            return name;
    }
    return nullptr;
}

const char *aacEncoder()
{
    for (const char *name : {"fdkaacenc", "avenc_aac", "voaacenc"}) {
        if (hasElement(name))
            return name;
    }
    return nullptr;
}

GstElement *make(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

GstMediaEncoder::~GstMediaEncoder()
{
    stopPipeline();
}

bool GstMediaEncoder::canEncode(Container container)
{
    if (!initialised())
        return false;
    if (container == Container::WebM)
        return hasElement("vp8enc") && hasElement("opusenc") && hasElement("webmmux");
    // High profile needs x264: OpenH264 writes the baseline profile only.
    const char *h264 = container == Container::Mp4Web ? (hasElement("x264enc") ? "x264enc" : nullptr)
                                                      : h264Encoder();
    return h264 && hasElement("h264parse") && aacEncoder() && hasElement("mp4mux");
}

int GstMediaEncoder::videoThreads(const Settings &settings)
{
    if (settings.threads > 0)
        return settings.threads;
    // VP8's threads wait for each other's rows in a busy loop: on a machine
    // whose cores are taken, eight of them made a ride twelve times slower
    // than one. The pipeline's stages (drawing, colour conversion, encoding)
    // already run on threads of their own, so one encoder thread is enough.
    if (settings.container == Container::WebM)
        return 1;
    // x264's frame threads hand frames on without spinning, but each adds
    // lookahead work of its own; two keep the work near one thread's.
    return 2;
}

bool GstMediaEncoder::start(const Settings &settings, QString *reason)
{
    m_settings = settings;
    if (!canEncode(settings.container)) {
        *reason = settings.container == Container::WebM
            ? QStringLiteral("WebM の符号器がありません (no VP8/Opus/WebM encoder installed)")
            : settings.container == Container::Mp4Web
            ? QStringLiteral("動画サイト向け MP4 の符号器がありません (no x264/AAC encoder "
                             "installed: gstreamer1.0-plugins-ugly and gstreamer1.0-plugins-bad)")
            : QStringLiteral("MP4 の符号器がありません (no H.264/AAC encoder installed: "
                             "gstreamer1.0-plugins-ugly and gstreamer1.0-plugins-bad)");
        return false;
    }
    const bool webm = settings.container == Container::WebM;
    const bool web = settings.container == Container::Mp4Web;
    const char *h264 = web ? "x264enc" : h264Encoder();
    // H.264 keeps colour for pairs of pixels: an odd size gets a black edge.
    if (!webm) {
        m_settings.width += m_settings.width % 2;
        m_settings.height += m_settings.height % 2;
    }
    m_pipeline.reset(gst_pipeline_new("kirevo-record"));
    GstElement *pipeline = m_pipeline.get();
    m_video = make("appsrc");
    GstElement *convert = make("videoconvert");
    GstElement *videoQueue = make("queue");
    GstElement *videoEnc = make(webm ? "vp8enc" : h264);
    // MP4 wants H.264 in its own packaging, which the parser gives.
    GstElement *videoParse = make(webm ? "identity" : "h264parse");
    m_audio = make("appsrc");
    GstElement *audioConvert = make("audioconvert");
    GstElement *audioQueue = make("queue");
    GstElement *audioEnc = make(webm ? "opusenc" : aacEncoder());
    GstElement *mux = make(webm ? "webmmux" : "mp4mux");
    GstElement *sink = make("filesink");
    GstElement *all[] = {m_video, convert, videoQueue, videoEnc, videoParse, m_audio, audioConvert,
        audioQueue, audioEnc, mux, sink};
    for (GstElement *e : all) {
        if (!e) {
            *reason = QStringLiteral("GStreamer の部品を作れません (cannot make an element)");
            for (GstElement *other : all) {
                if (other)
                    gst_object_unref(other);
            }
            m_video = m_audio = nullptr;
            return false;
        }
        gst_bin_add(GST_BIN(pipeline), e);
    }

    GstHandles::CapsPtr videoCaps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
        "BGRx", "width", G_TYPE_INT, m_settings.width, "height", G_TYPE_INT, m_settings.height,
        "framerate", GST_TYPE_FRACTION, settings.fps, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1,
        1, nullptr));
    GstHandles::CapsPtr audioCaps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
        "S16LE", "rate", G_TYPE_INT, SampleRate, "channels", G_TYPE_INT, Channels, "layout",
        G_TYPE_STRING, "interleaved", nullptr));
    // The baseline profile plays everywhere, every H.264 decoder included;
    // video sites ask for High, which packs the board's edges tighter.
    GstHandles::CapsPtr encodedCaps(webm ? gst_caps_new_any()
                                         : gst_caps_new_simple("video/x-h264", "profile",
                                             G_TYPE_STRING, web ? "high" : "constrained-baseline",
                                             nullptr));
    const guint64 queueBytes = settings.live ? LiveQueueBytes : RenderQueueBytes;
    for (GstElement *src : {m_video, m_audio}) {
        // Never blocking: a rendering waits for room itself, so that a
        // pipeline that failed cannot hold it for ever.
        g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, "max-bytes",
            queueBytes, nullptr);
    }
    g_object_set(m_video, "caps", videoCaps.get(), nullptr);
    g_object_set(m_audio, "caps", audioCaps.get(), nullptr);
    // Three stages on threads of their own: the caller draws, the video
    // source's thread converts the colours, the queue's thread encodes. A
    // stage that splits its own work over many threads only spins against
    // the others when the cores are taken.
    for (GstElement *q : {videoQueue, audioQueue})
        g_object_set(q, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
            guint64(2 * GST_SECOND), nullptr);
    g_object_set(convert, "n-threads", 1u, nullptr);
    const int threads = videoThreads(m_settings);
    if (webm) {
        // The fastest real-time setting at a constant quality: the board is
        // mostly still, so the segments stay sharp at little cost, and a
        // slower setting made rendering slower than real time. A block that
        // barely changed is kept as it was, as for a shared screen: most of
        // the board stands still, and a ride then encodes half as fast again.
        g_object_set(videoEnc, "deadline", gint64(1), "cpu-used", 16, "threads", threads,
            "end-usage", 2, "cq-level", 10, "target-bitrate", 8000000, "keyframe-max-dist",
            settings.fps * 2, "static-threshold", 100, nullptr);
        g_object_set(audioEnc, "bitrate", 128000, nullptr);
    } else if (g_str_equal(h264, "x264enc")) {
        gst_util_set_object_arg(G_OBJECT(videoEnc), "speed-preset", "veryfast");
        gst_util_set_object_arg(G_OBJECT(videoEnc), "tune", "stillimage");
        g_object_set(videoEnc, "key-int-max", guint(settings.fps * 2), "threads", guint(threads),
            nullptr);
        if (web) {
            // Sites re-encode what they get: a high constant quality gives
            // them a clean picture, and a keyframe every second lets them
            // cut anywhere (the rates they ask for are a floor, not a cap).
            gst_util_set_object_arg(G_OBJECT(videoEnc), "pass", "qual");
            g_object_set(videoEnc, "quantizer", 18u, "key-int-max", guint(settings.fps), nullptr);
        }
    } else {
        g_object_set(videoEnc, "bitrate", guint(8000000), "gop-size", guint(settings.fps * 2),
            "multi-thread", guint(threads), nullptr);
    }
    if (web) {
        // Stereo AAC at 48 kHz; 320 kb/s is what the sites ask for stereo
        // and the most the encoder takes.
        g_object_set(audioEnc, "bitrate", 320000, nullptr);
        // The index goes before the pictures, so that the video plays while
        // it downloads. The muxer keeps the pictures in a file of its own
        // until the end; it lies beside the output, on the same disk.
        m_scratch = settings.path + QStringLiteral(".mdat");
        g_object_set(mux, "faststart", TRUE, "faststart-file", m_scratch.toUtf8().constData(),
            nullptr);
    }
    // A pipe cannot be gone back over: the muxer then writes as it goes.
    const QFileInfo out(settings.path);
    if (webm && out.exists() && !out.isFile())
        g_object_set(mux, "streamable", TRUE, nullptr);
    g_object_set(sink, "location", settings.path.toUtf8().constData(), nullptr);

    const bool linked = gst_element_link_many(m_video, convert, videoQueue, videoEnc, nullptr)
        && gst_element_link_filtered(videoEnc, videoParse, encodedCaps.get())
        && gst_element_link(videoParse, mux)
        && gst_element_link_many(m_audio, audioConvert, audioQueue, audioEnc, mux, nullptr)
        && gst_element_link(mux, sink);
    m_bus.reset(gst_element_get_bus(pipeline));
    if (!linked) {
        *reason = QStringLiteral("GStreamer の部品をつなげません (cannot link the encoders)");
        stopPipeline();
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *reason = busError();
        if (reason->isEmpty())
            *reason = QStringLiteral("書き込みを始められません (cannot start writing)");
        stopPipeline();
        return false;
    }
    return true;
}

bool GstMediaEncoder::addFrame(const QImage &frame, qint64 index)
{
    if (m_failed || !m_video)
        return false;
    if (m_behind)
        return false;
    // A live recording never drops a frame: an encoder that falls seconds
    // behind stops it, and the part written is finished so that it plays.
    if (m_settings.live
        && gst_app_src_get_current_level_bytes(GST_APP_SRC(m_video)) > LiveQueueBytes) {
        m_behind = true;
        m_error = QStringLiteral(
            "録画の符号化が追いつきません (the encoder cannot keep up with the recording)");
        return false;
    }
    if (!waitForRoom(m_video))
        return false;
    // The buffer keeps the frame's pixels alive rather than copying them.
    const QSize size(m_settings.width, m_settings.height);
    auto *kept = new QImage(frame.size() == size
            ? frame.convertToFormat(QImage::Format_RGB32)
            : frame.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), size)));
    GstBuffer *buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY,
        const_cast<uchar *>(kept->constBits()), gsize(kept->sizeInBytes()), 0,
        gsize(kept->sizeInBytes()), kept,
        [](gpointer image) { delete static_cast<QImage *>(image); });
    GST_BUFFER_PTS(buffer)
        = gst_util_uint64_scale(guint64(index), GST_SECOND, guint64(m_settings.fps));
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, guint64(m_settings.fps));
    if (gst_app_src_push_buffer(GST_APP_SRC(m_video), buffer) != GST_FLOW_OK)
        m_failed = true;
    return !m_failed;
}

bool GstMediaEncoder::addAudio(std::span<const qint16> samples)
{
    if (m_failed || !m_audio)
        return false;
    if (samples.empty())
        return true;
    if (!waitForRoom(m_audio))
        return false;
    const gsize bytes = samples.size_bytes();
    // The samples are copied, so the caller may reuse its memory as soon as this returns.
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), bytes);
    const guint64 frames = samples.size() / Channels;
    // Each time is computed from the total pushed so far; adding up rounded durations instead
    // would let the sound drift away from the picture.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(m_audioSamples, GST_SECOND, SampleRate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, SampleRate);
    m_audioSamples += frames;
    if (gst_app_src_push_buffer(GST_APP_SRC(m_audio), buffer) != GST_FLOW_OK)
        m_failed = true;
    return !m_failed;
}

bool GstMediaEncoder::finish(QString *reason)
{
    if (!m_pipeline || m_finished)
        return false;
    m_finished = true;
    if (m_failed && !m_error.isEmpty()) {
        *reason = m_error;
        stopPipeline();
        return false;
    }
    gst_app_src_end_of_stream(GST_APP_SRC(m_video));
    gst_app_src_end_of_stream(GST_APP_SRC(m_audio));
    bool ok = false;
    for (;;) {
        GstHandles::MessagePtr message(gst_bus_timed_pop_filtered(
            m_bus.get(), 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!message) {
            *reason = QStringLiteral("書き終わりません (the encoder did not finish)");
            break;
        }
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            ok = !m_behind;
            if (m_behind)
                *reason = m_error;
            break;
        }
        GError *raw = nullptr;
        gst_message_parse_error(message.get(), &raw, nullptr);
        const GstHandles::ErrorPtr error(raw);
        *reason = error ? QString::fromUtf8(error->message) : QStringLiteral("error");
        break;
    }
    stopPipeline();
    if (ok && (!m_chapters.isEmpty() || !m_subtitles.isEmpty()))
        ok = remux(reason);
    return ok;
}

// The muxers write chapters in the header, before the first frame, and a
// subtitle track wants its cues from the start: both are known only at the
// ride's end, so they go in by copying the streams once more into a file
// that has them (no frame is encoded again). MP4's muxer writes no
// chapters, and a pipe cannot be gone back over.
bool GstMediaEncoder::setChapters(const QList<Chapter> &chapters)
{
    if (!m_pipeline || m_finished || chapters.isEmpty()
        || m_settings.container != Container::WebM || !writesFile())
        return false;
    m_chapters = chapters;
    return true;
}

bool GstMediaEncoder::setSubtitles(const QList<Cue> &cues)
{
    if (!m_pipeline || m_finished || cues.isEmpty() || !writesFile())
        return false;
    m_subtitles = cues;
    return true;
}

bool GstMediaEncoder::writesFile() const
{
    const QFileInfo out(m_settings.path);
    return !out.exists() || out.isFile();
}

bool GstMediaEncoder::remux(QString *reason)
{
    const bool webm = m_settings.container == Container::WebM;
    const QString failed = m_subtitles.isEmpty()
        ? QStringLiteral("チャプターを書けません (cannot write the chapters)")
        : QStringLiteral("字幕を書けません (cannot write the subtitles)");
    const QByteArray from = QFile::encodeName(m_settings.path);
    const QByteArray to = from + ".copy";
    QByteArray description = QByteArray("filesrc name=src ! ")
        + (webm ? "matroskademux" : "qtdemux") + " name=demux " + (webm ? "webmmux" : "mp4mux")
        + " name=mux ! filesink name=sink "
          "demux.video_0 ! queue ! mux.video_0 "
          "demux.audio_0 ! queue ! mux.audio_0";
    if (!m_subtitles.isEmpty())
        description += " appsrc name=text ! mux.subtitle_0";
    GError *raw = nullptr;
    GstHandles::ElementPtr pipeline(gst_parse_launch(description.constData(), &raw));
    const GstHandles::ErrorPtr error(raw);
    if (!pipeline || error) {
        *reason = failed;
        return false;
    }
    const auto child = [&](const char *name) {
        return GstHandles::ElementPtr(gst_bin_get_by_name(GST_BIN(pipeline.get()), name));
    };
    g_object_set(child("src").get(), "location", from.constData(), nullptr);
    g_object_set(child("sink").get(), "location", to.constData(), nullptr);
    const auto at = [this](qint64 frame) {
        return gint64(gst_util_uint64_scale(guint64(frame), GST_SECOND, guint64(m_settings.fps)));
    };
    // A cue's times in whole milliseconds, as the files beside the video
    // print them: the muxers count text in milliseconds, and one rounded up
    // would start a frame late.
    const auto atMs = [this](qint64 frame) {
        return gint64(frame * 1000 / m_settings.fps) * GST_MSECOND;
    };
    QString scratch;
    if (m_settings.container == Container::Mp4Web) {
        // The copy keeps the index at the front, as the encode had it.
        scratch = m_settings.path + QStringLiteral(".copy.mdat");
        g_object_set(child("mux").get(), "faststart", TRUE, "faststart-file",
            QFile::encodeName(scratch).constData(), nullptr);
    }
    if (!m_chapters.isEmpty()) {
        GstToc *toc = gst_toc_new(GST_TOC_SCOPE_GLOBAL);
        GstTocEntry *edition = gst_toc_entry_new(GST_TOC_ENTRY_TYPE_EDITION, "stops");
        gst_toc_entry_set_start_stop_times(
            edition, at(m_chapters.constFirst().begin), at(m_chapters.constLast().end));
        for (qsizetype i = 0; i < m_chapters.size(); ++i) {
            const QByteArray uid = "stop-" + QByteArray::number(i + 1);
            GstTocEntry *chapter = gst_toc_entry_new(GST_TOC_ENTRY_TYPE_CHAPTER, uid.constData());
            gst_toc_entry_set_start_stop_times(
                chapter, at(m_chapters[i].begin), at(m_chapters[i].end));
            gst_toc_entry_set_tags(chapter,
                gst_tag_list_new(GST_TAG_TITLE, m_chapters[i].title.toUtf8().constData(), nullptr));
            gst_toc_entry_append_sub_entry(edition, chapter);
        }
        gst_toc_append_entry(toc, edition);
        gst_toc_setter_set_toc(GST_TOC_SETTER(child("mux").get()), toc);
        gst_toc_unref(toc);
    }
    if (!m_subtitles.isEmpty()) {
        const GstHandles::ElementPtr text = child("text");
        GstHandles::CapsPtr caps(
            gst_caps_new_simple("text/x-raw", "format", G_TYPE_STRING, "utf8", nullptr));
        // Every cue waits in the source before the copy starts: a ride's
        // cues are a few bytes each.
        g_object_set(text.get(), "caps", caps.get(), "format", GST_FORMAT_TIME, "max-bytes",
            guint64(0), nullptr);
        // MP4's muxer starts the track with its first sample: an empty one
        // holds the first cue at its time.
        if (!webm && m_subtitles.constFirst().begin > 0) {
            GstBuffer *gap = gst_buffer_new();
            GST_BUFFER_PTS(gap) = 0;
            GST_BUFFER_DURATION(gap) = GstClockTime(atMs(m_subtitles.constFirst().begin));
            gst_app_src_push_buffer(GST_APP_SRC(text.get()), gap);
        }
        // One line of text shows at a time: a cue ends where the next begins.
        for (qsizetype i = 0; i < m_subtitles.size(); ++i) {
            const Cue &cue = m_subtitles[i];
            qint64 end = cue.end;
            if (i + 1 < m_subtitles.size())
                end = std::min(end, m_subtitles[i + 1].begin);
            const QByteArray bytes = cue.text.toUtf8();
            if (end <= cue.begin || bytes.isEmpty())
                continue;
            GstBuffer *buffer = gst_buffer_new_memdup(bytes.constData(), gsize(bytes.size()));
            GST_BUFFER_PTS(buffer) = GstClockTime(atMs(cue.begin));
            GST_BUFFER_DURATION(buffer) = GstClockTime(atMs(end) - atMs(cue.begin));
            gst_app_src_push_buffer(GST_APP_SRC(text.get()), buffer);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(text.get()));
    }

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstHandles::BusPtr bus(gst_element_get_bus(pipeline.get()));
    GstHandles::MessagePtr message(gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    bool ok = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
    if (!ok) {
        *reason = failed;
        if (message) {
            GError *failure = nullptr;
            gst_message_parse_error(message.get(), &failure, nullptr);
            const GstHandles::ErrorPtr owned(failure);
            if (owned)
                *reason += QStringLiteral(": ") + QString::fromUtf8(owned->message);
        }
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!scratch.isEmpty())
        QFile::remove(scratch);
    if (ok && std::rename(to.constData(), from.constData()) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    if (!ok)
        std::remove(to.constData());
    return ok;
}

QString GstMediaEncoder::failure()
{
    if (m_error.isEmpty() && m_pipeline && !m_finished)
        m_error = busError();
    if (!m_error.isEmpty())
        m_failed = true;
    return m_error;
}

bool GstMediaEncoder::waitForRoom(GstElement *source)
{
    // A live recording must not wait: addFrame() has dropped what is too much, and sound is pushed
    // whatever the level.
    if (m_settings.live)
        return true;
    // Polls until the level is down to the limit, looking for an error each time round, because a
    // failed pipeline no longer empties its queue. The buffer pushed next may take the level above
    // the limit.
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(source)) > RenderQueueBytes) {
        const QString error = busError();
        if (!error.isEmpty()) {
            m_error = error;
            m_failed = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

QString GstMediaEncoder::busError()
{
    if (!m_bus)
        return {};
    // Returns at once when there is no error. Popping removes the message, and other kinds before
    // it are discarded, so whoever calls this has to keep the text.
    GstHandles::MessagePtr message(gst_bus_pop_filtered(m_bus.get(), GST_MESSAGE_ERROR));
    if (!message)
        return {};
    GError *raw = nullptr;
    gst_message_parse_error(message.get(), &raw, nullptr);
    const GstHandles::ErrorPtr error(raw);
    return error ? QString::fromUtf8(error->message) : QString();
}

void GstMediaEncoder::stopPipeline()
{
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_video = m_audio = nullptr;
    m_bus.reset();
    m_pipeline.reset();
    // The muxer takes its scratch file away when it ends well; not when it failed.
    if (!m_scratch.isEmpty())
        QFile::remove(m_scratch);
    m_scratch.clear();
}

// C linkage keeps the symbol's name plain, and default visibility exports it from a library built
// with hidden symbols. Each call makes a new encoder, which the caller has to delete.
extern "C" __attribute__((visibility("default"))) MediaEncoder *kirevo_make_media_encoder()
{
    return new GstMediaEncoder;
}

extern "C" __attribute__((visibility("default"))) int kirevo_can_encode(int container)
{
    // The number must follow the order of MediaEncoder::Container; whatever is not WebM is checked
    // as MP4.
    return GstMediaEncoder::canEncode(MediaEncoder::Container(container)) ? 1 : 0;
}
