/*
 * Decodes a sound file into interleaved 16-bit stereo samples at the recording's rate. A MIDI file
 * is first synthesised into a wave, and its path then goes the same way as any other file. The
 * pipeline reads, decodes, converts and resamples, while a loop on the calling thread collects the
 * samples until the stream ends, fails, hangs or reaches the length limit.
 */
#include "record/GstSoundDecoder.h"

#include "record/MediaEncoder.h"

#include <QFile>

#include <gst/app/gstappsink.h>

using namespace GstHandles;

namespace {

// Decoding runs far faster than real time; this long means a hung decoder.
constexpr GstClockTime DecodeTimeout = 60 * GST_SECOND;
// A sound longer than this (ten minutes) is not a chime: it is cut there.
constexpr std::size_t MaxSamples = std::size_t(10) * 60 * MediaEncoder::SampleRate * 2;

// The decoder makes its outputs only once it knows what the file holds, so this link is made by
// signal while the pipeline runs. The first audio output takes the converter's input; later ones
// and other kinds, such as a cover picture, stay unlinked.
void linkDecoded(GstElement *, GstPad *pad, gpointer convert)
{
    GstElement *target = static_cast<GstElement *>(convert);
    const PadPtr sinkPad(gst_element_get_static_pad(target, "sink"));
    if (gst_pad_is_linked(sinkPad.get()))
        return;
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    const GstStructure *s = caps ? gst_caps_get_structure(caps.get(), 0) : nullptr;
    if (s && g_str_has_prefix(gst_structure_get_name(s), "audio/"))
        gst_pad_link(pad, sinkPad.get());
}

} // namespace

std::optional<std::vector<qint16>> GstSoundDecoder::decode(
    const QString &path, SoundType type, QString *reason)
{
    if (type == SoundType::Sequencer) {
        // Held in this scope until decoding is over, so that the wave outlives the pipeline that
        // reads it.
        const std::shared_ptr<MemoryFile> wave = m_synthesiser.wave(path);
        if (!wave) {
            *reason = QStringLiteral("MIDI を鳴らせません (cannot synthesise the MIDI file)");
            return std::nullopt;
        }
        return decodeFile(wave->path(), reason);
    }
    return decodeFile(QFile::encodeName(path), reason);
}

std::optional<std::vector<qint16>> GstSoundDecoder::decodeFile(
    const QByteArray &location, QString *reason)
{
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        *reason = QStringLiteral("GStreamer を始められません (cannot start GStreamer)");
        return std::nullopt;
    }
    ElementPtr pipeline(gst_pipeline_new(nullptr));
    // Turns the new pipeline's floating reference into one that this function owns.
    gst_object_ref_sink(pipeline.get());
    GstElement *src = gst_element_factory_make("filesrc", nullptr);
    GstElement *decode = gst_element_factory_make("decodebin", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstElement *all[] = {src, decode, convert, resample, sink};
    for (GstElement *e : all) {
        if (!e) {
            for (GstElement *other : all) {
                if (other)
                    gst_object_unref(other);
            }
            *reason = QStringLiteral("GStreamer の部品を作れません (cannot make a decoder)");
            return std::nullopt;
        }
        gst_bin_add(GST_BIN(pipeline.get()), e);
    }
    g_object_set(src, "location", location.constData(), nullptr);
    const CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
        G_TYPE_INT, MediaEncoder::SampleRate, "channels", G_TYPE_INT, MediaEncoder::Channels,
        "layout", G_TYPE_STRING, "interleaved", nullptr));
    // Without sync the samples come as fast as they are decoded, not at the pace of playback.
    g_object_set(sink, "caps", caps.get(), "sync", FALSE, nullptr);
    gst_element_link(src, decode);
    gst_element_link_many(convert, resample, sink, nullptr);
    // Connected before the pipeline starts, or an output could appear unnoticed.
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkDecoded), convert);

    std::vector<qint16> samples;
    QString failure;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        failure = QStringLiteral("開けません (cannot open)");
    const BusPtr bus(gst_element_get_bus(pipeline.get()));
    int idle = 0; // tenths of a second without a sample
    while (failure.isEmpty()) {
        // Null means either that a tenth of a second passed or that the stream ended, which is why
        // the end is asked for separately below.
        GstSample *raw = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND);
        if (raw) {
            GstBuffer *buffer = gst_sample_get_buffer(raw);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                const auto *data = reinterpret_cast<const qint16 *>(map.data);
                // The size is in bytes, two to a sample. The subtraction cannot go below zero, as
                // the loop ends once the limit is reached.
                const std::size_t n = std::min(map.size / 2, MaxSamples - samples.size());
                samples.insert(samples.end(), data, data + n);
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(raw);
            // Only an unbroken silence of the decoder counts towards the timeout: 600 empty waits
            // in a row are allowed and the next one fails, however long the whole decoding takes.
            idle = 0;
            if (samples.size() >= MaxSamples)
                break;
            continue;
        }
        if (gst_app_sink_is_eos(GST_APP_SINK(sink)))
            break;
        if (MessagePtr message {gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
            GError *error = nullptr;
            gst_message_parse_error(message.get(), &error, nullptr);
            const ErrorPtr owned(error);
            failure = owned ? QString::fromUtf8(owned->message) : QStringLiteral("error");
        }
        if (guint64(++idle) * 100 * GST_MSECOND > DecodeTimeout)
            failure = QStringLiteral("デコードが終わりません (the decoder hung)");
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    // After a failure the samples gathered so far are discarded; the caller gets a whole sound,
    // cut at most at the limit, or none.
    if (!failure.isEmpty()) {
        *reason = failure;
        return std::nullopt;
    }
    // Stereo frames only: a stray odd sample would swap the channels after it.
    samples.resize(samples.size() & ~std::size_t(1));
    return samples;
}

// Exported under a plain C name; the caller owns the new decoder and has to delete it.
extern "C" __attribute__((visibility("default"))) SoundDecoder *kirevo_make_sound_decoder()
{
    return new GstSoundDecoder;
}
