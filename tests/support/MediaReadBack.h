/*
 * Plays a video file through GStreamer pipelines into memory, so that a test can compare what a
 * decoder or demuxer gives back. Each reader is one static call that builds its own pipeline, runs
 * it, tears it down and returns a plain result struct. Source pads of decoders and demuxers appear
 * only once data flows, so the later links are made in signal callbacks while the caller waits.
 * One reader pulls samples as they come; the other lets the cues queue up and collects them after
 * the run. Failures are told by `ok` and `error`, next to whatever was read before them.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <map>
#include <vector>

// A video file read back as a player would: decoded by GStreamer, with the
// frames shown at chosen times and the whole sound as 16-bit stereo at
// 48 kHz. A file that does not play reads as not ok.
struct MediaReadBack
{
    bool ok = false;
    QString error;
    qint64 frames = 0;
    // Stays -1 when no frame came.
    qint64 lastFramePtsMs = -1;
    // A wanted time that no frame covers has no entry, so look it up with find() rather than [].
    std::map<qint64, QImage> at; // wanted time in ms → the frame shown then
    // Both channels together, so one second is 96000 values and one millisecond 96.
    std::vector<qint16> audio;

    // Blocks until both sinks have ended, an error is posted or nothing has come for a while. The
    // result keeps the frames and sound read up to that point.
    static MediaReadBack read(const QString &path, const QList<qint64> &wantedMs = {})
    {
        MediaReadBack r;
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            r.error = QStringLiteral("no GStreamer");
            return r;
        }
        GstElement *pipeline = gst_pipeline_new(nullptr);
        GstElement *src = gst_element_factory_make("filesrc", nullptr);
        GstElement *decode = gst_element_factory_make("decodebin", nullptr);
        GstElement *vconv = gst_element_factory_make("videoconvert", nullptr);
        GstElement *vsink = gst_element_factory_make("appsink", nullptr);
        GstElement *aconv = gst_element_factory_make("audioconvert", nullptr);
        GstElement *ares = gst_element_factory_make("audioresample", nullptr);
        GstElement *asink = gst_element_factory_make("appsink", nullptr);
        // The pipeline takes over the new elements here, so its one unref at the end frees them
        // all.
        gst_bin_add_many(GST_BIN(pipeline), src, decode, vconv, vsink, aconv, ares, asink, nullptr);
        g_object_set(src, "location", QFile::encodeName(path).constData(), nullptr);
        GstCaps *vcaps
            = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        GstCaps *acaps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
            "rate", G_TYPE_INT, 48000, "channels", G_TYPE_INT, 2, nullptr);
        // Without sync the samples come as fast as they are decoded, not at playing speed.
        g_object_set(vsink, "caps", vcaps, "sync", FALSE, nullptr);
        g_object_set(asink, "caps", acaps, "sync", FALSE, nullptr);
        gst_caps_unref(vcaps);
        gst_caps_unref(acaps);
        // The two converter chains are left unconnected to `decode`, whose pads do not exist yet;
        // the callback below joins them.
        gst_element_link(src, decode);
        gst_element_link(vconv, vsink);
        gst_element_link_many(aconv, ares, asink, nullptr);
        // Handed to the callback by address, so it must live until the pipeline is back in the
        // NULL state.
        struct Targets
        {
            GstElement *video, *audio;
        } targets {vconv, aconv};
        // The + turns the lambda into the plain function pointer that G_CALLBACK needs; that
        // allows no captures, so the state comes through `data`.
        g_signal_connect(decode, "pad-added",
            G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer data) {
                auto *t = static_cast<Targets *>(data);
                GstCaps *caps = gst_pad_get_current_caps(pad);
                const char *name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
                GstElement *target = g_str_has_prefix(name, "video/") ? t->video
                    : g_str_has_prefix(name, "audio/")                ? t->audio
                                                                      : nullptr;
                if (!target) {
                    // A subtitle track plays into a sink of its own.
                    GstElement *bin = GST_ELEMENT(gst_element_get_parent(t->video));
                    target = gst_element_factory_make("fakesink", nullptr);
                    g_object_set(target, "sync", FALSE, nullptr);
                    gst_bin_add(GST_BIN(bin), target);
                    // The pipeline is already starting, and an element added now does not follow
                    // its state by itself.
                    gst_element_sync_state_with_parent(target);
                    gst_object_unref(bin);
                }
                GstPad *sink = gst_element_get_static_pad(target, "sink");
                // Only the first video and the first audio track are read: a further one finds the
                // converter's pad taken and stays unlinked.
                if (!gst_pad_is_linked(sink))
                    gst_pad_link(pad, sink);
                gst_object_unref(sink);
                gst_caps_unref(caps);
            }),
            &targets);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus *bus = gst_element_get_bus(pipeline);
        std::vector<qint64> wanted(wantedMs.begin(), wantedMs.end());
        bool videoDone = false, audioDone = false;
        int idle = 0;
        // A round waits up to 5 ms on each sink not yet done, so 300 empty rounds are about 3 s
        // while both are open and 1.5 s with one left.
        while (!(videoDone && audioDone) && idle < 300) {
            bool got = false;
            if (!videoDone) {
                if (GstSample *s
                    = gst_app_sink_try_pull_sample(GST_APP_SINK(vsink), 5 * GST_MSECOND)) {
                    got = true;
                    GstBuffer *b = gst_sample_get_buffer(s);
                    GstStructure *st = gst_caps_get_structure(gst_sample_get_caps(s), 0);
                    int w = 0, h = 0;
                    gst_structure_get_int(st, "width", &w);
                    gst_structure_get_int(st, "height", &h);
                    // Nanoseconds cut down to whole milliseconds: 33366666 becomes 33.
                    const qint64 pts = qint64(GST_BUFFER_PTS(b) / GST_MSECOND);
                    const qint64 dur = qint64(GST_BUFFER_DURATION(b) / GST_MSECOND);
                    ++r.frames;
                    r.lastFramePtsMs = pts;
                    for (qint64 t : wanted) {
                        // The end is exclusive: a frame at 40 lasting 40 ms answers 40 to 79, and
                        // 80 goes to the next. A length cut down to 0 counts as 1, so the frame
                        // can still be hit.
                        if (t >= pts && t < pts + std::max<qint64>(dur, 1)) {
                            GstMapInfo map;
                            gst_buffer_map(b, &map, GST_MAP_READ);
                            // The QImage only wraps the mapped bytes, so copy() must come before
                            // the unmap. BGRx has the byte order of RGB32 on a little-endian
                            // machine, with 4 bytes to a pixel.
                            r.at[t] = QImage(map.data, w, h, w * 4, QImage::Format_RGB32).copy();
                            gst_buffer_unmap(b, &map);
                        }
                    }
                    gst_sample_unref(s);
                } else if (gst_app_sink_is_eos(GST_APP_SINK(vsink))) {
                    videoDone = true;
                }
            }
            if (!audioDone) {
                if (GstSample *s
                    = gst_app_sink_try_pull_sample(GST_APP_SINK(asink), 5 * GST_MSECOND)) {
                    got = true;
                    GstBuffer *b = gst_sample_get_buffer(s);
                    GstMapInfo map;
                    gst_buffer_map(b, &map, GST_MAP_READ);
                    const auto *d = reinterpret_cast<const qint16 *>(map.data);
                    // The size is in bytes and a sample takes two: 4096 bytes add 2048 values.
                    r.audio.insert(r.audio.end(), d, d + map.size / 2);
                    gst_buffer_unmap(b, &map);
                    gst_sample_unref(s);
                } else if (gst_app_sink_is_eos(GST_APP_SINK(asink))) {
                    audioDone = true;
                }
            }
            // Looked at each round, so a broken file ends the loop at once with GStreamer's own
            // message.
            if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
                GError *e = nullptr;
                gst_message_parse_error(m, &e, nullptr);
                r.error = QString::fromUtf8(e ? e->message : "error");
                if (e)
                    g_error_free(e);
                gst_message_unref(m);
                break;
            }
            // Counts empty rounds in a row; a sample from either sink starts it again.
            idle = got ? 0 : idle + 1;
        }
        // Stops the streaming threads, which may use `targets`, and must come before the last
        // unref.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
        // Both sinks must have ended, so a file that stalls halfway is not ok even though frames
        // were read.
        r.ok = r.error.isEmpty() && videoDone && audioDone && r.frames > 0;
        if (!r.ok && r.error.isEmpty())
            r.error = QStringLiteral("the file did not play to its end");
        return r;
    }
};

// The subtitle track of a video file as its demuxer reads it: each cue's
// text with its time and length. No track reads as an empty list.
struct SubtitleReadBack
{
    // Times are in nanoseconds, not milliseconds as above, and equality is exact in text, time and
    // length.
    struct Cue
    {
        QString text;
        qint64 ptsNs = 0;
        qint64 durationNs = 0;
        bool operator==(const Cue &) const = default;
    };
    bool ok = false; // the file was read to its end
    QString error;
    // Taken from the first sample, so it stays empty when none came.
    QString caps; // of the track, as the demuxer gives it
    QList<Cue> cues;

    // Demuxes without decoding. Cues read before an error or a timeout are still returned, with
    // `ok` false.
    static SubtitleReadBack read(const QString &path)
    {
        SubtitleReadBack r;
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            r.error = QStringLiteral("no GStreamer");
            return r;
        }
        GstElement *pipeline = gst_pipeline_new(nullptr);
        GstElement *src = gst_element_factory_make("filesrc", nullptr);
        // Chosen by the ending of the name alone; any name without .mp4 is read as Matroska.
        GstElement *demux = gst_element_factory_make(
            path.endsWith(QLatin1String(".mp4")) ? "qtdemux" : "matroskademux", nullptr);
        GstElement *text = gst_element_factory_make("appsink", nullptr);
        // Nothing is pulled until the run is over, so the queue must have no limit (0) and the end
        // must not wait for it to empty; otherwise the sink would hold up the pipeline and EOS
        // would not arrive.
        g_object_set(text, "sync", FALSE, "emit-signals", FALSE, "max-buffers", 0u, "wait-on-eos", FALSE,
            nullptr);
        gst_bin_add_many(GST_BIN(pipeline), src, demux, text, nullptr);
        gst_element_link(src, demux);
        g_object_set(src, "location", QFile::encodeName(path).constData(), nullptr);
        g_signal_connect(demux, "pad-added", G_CALLBACK(+[](GstElement *d, GstPad *pad, gpointer data) {
            auto *textSink = static_cast<GstElement *>(data);
            GstCaps *caps = gst_pad_query_caps(pad, nullptr);
            const char *name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
            GstPad *textPad = gst_element_get_static_pad(textSink, "sink");
            const bool taken = gst_pad_is_linked(textPad);
            gst_object_unref(textPad);
            GstElement *target = textSink;
            // The first text track gets the real sink. Video, audio and further text tracks each
            // get a fakesink, so that their data has somewhere to go.
            if (!g_str_has_prefix(name, "text/") || taken) {
                GstElement *bin = GST_ELEMENT(gst_element_get_parent(d));
                target = gst_element_factory_make("fakesink", nullptr);
                g_object_set(target, "sync", FALSE, nullptr);
                gst_bin_add(GST_BIN(bin), target);
                gst_element_sync_state_with_parent(target);
                gst_object_unref(bin);
            }
            GstPad *sink = gst_element_get_static_pad(target, "sink");
            gst_pad_link(pad, sink);
            gst_object_unref(sink);
            gst_caps_unref(caps);
        }),
            text);
        // A file with no track leaves the text sink out, so that the rest plays.
        g_signal_connect(demux, "no-more-pads", G_CALLBACK(+[](GstElement *, gpointer data) {
            auto *textSink = static_cast<GstElement *>(data);
            GstPad *textPad = gst_element_get_static_pad(textSink, "sink");
            const bool taken = gst_pad_is_linked(textPad);
            gst_object_unref(textPad);
            if (!taken) {
                // Locked first, so that the pipeline's own state change cannot start the sink
                // again before it is removed. Left in, an unlinked sink would never see EOS, and
                // the pipeline reports EOS only when all its sinks have.
                gst_element_set_locked_state(textSink, TRUE);
                gst_element_set_state(textSink, GST_STATE_NULL);
                GstObject *bin = gst_element_get_parent(textSink);
                gst_bin_remove(GST_BIN(bin), textSink);
                gst_object_unref(bin);
            }
        }),
            text);
        // A reference of our own: removing the sink from the bin drops the bin's, yet the sink is
        // still used after the run.
        gst_object_ref(text);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus *bus = gst_element_get_bus(pipeline);
        for (;;) {
            // Every outcome leaves the loop in its first pass: error, EOS, or no message within 20
            // s.
            GstMessage *m = gst_bus_timed_pop_filtered(
                bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
            if (!m) {
                r.error = QStringLiteral("the file did not play to its end");
                break;
            }
            if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
                GError *e = nullptr;
                gst_message_parse_error(m, &e, nullptr);
                r.error = QString::fromUtf8(e ? e->message : "error");
                if (e)
                    g_error_free(e);
            } else {
                r.ok = true;
            }
            gst_message_unref(m);
            break;
        }
        // A timeout of 0 takes only what is queued. This must precede the NULL state, which
        // empties the queue; a sink already removed gives nothing, hence no cues.
        while (GstSample *s = gst_app_sink_try_pull_sample(GST_APP_SINK(text), 0)) {
            if (r.caps.isEmpty() && gst_sample_get_caps(s)) {
                gchar *c = gst_caps_to_string(gst_sample_get_caps(s));
                r.caps = QString::fromUtf8(c);
                g_free(c);
            }
            GstBuffer *b = gst_sample_get_buffer(s);
            GstMapInfo map;
            gst_buffer_map(b, &map, GST_MAP_READ);
            // MP4 fills the gaps between cues with empty ones, which show nothing.
            if (map.size > 0)
                r.cues.append({QString::fromUtf8(reinterpret_cast<const char *>(map.data),
                                   qsizetype(map.size)),
                    qint64(GST_BUFFER_PTS(b)), qint64(GST_BUFFER_DURATION(b))});
            gst_buffer_unmap(b, &map);
            gst_sample_unref(s);
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        // A sink taken out of the bin no longer follows the pipeline, so it is stopped by itself
        // before its last reference goes.
        gst_element_set_state(text, GST_STATE_NULL);
        gst_object_unref(text);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
        return r;
    }
};
