/*
 * Plays one utterance at a time through a GStreamer pipeline built afresh for it. Samples are
 * stamped with their time and queued at the source, then converted and resampled for the sink,
 * where a probe adds up the durations that arrive. The order is begin, any number of writes, then
 * finish to play out the queue or abort to drop it. The pipeline pointer and the sample count have
 * no lock, so these calls must not overlap.
 */
#include "speech/GstSpeechOutput.h"

#include "sound/GstHandles.h"
#include "sound/GstPlayback.h"
#include "sound/GstSoundDevice.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>

namespace {

using namespace GstHandles;

// How often a wait for the end looks whether it was cancelled: a stop is
// heard within this time.
constexpr GstClockTime kPollSlice = 10 * GST_MSECOND;
// A sink that stops moving must not hold the speaking thread for ever.
constexpr GstClockTime kStallLimit = 5 * GST_SECOND;

} // namespace

// Stopping the pipeline in the destructor ends its streaming threads before the members go, so the
// probe can't touch firstSeen after it is gone.
struct GstSpeechOutput::Pipeline
{
    ElementPtr pipeline;
    GstElement *source = nullptr; // owned by the pipeline
    BusPtr bus;
    bool firstSeen = false;

    ~Pipeline()
    {
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
};

namespace {

struct ProbeContext
{
    std::atomic<qint64> *delivered;
    std::function<void()> *firstBuffer;
    bool *firstSeen;
};

GstPadProbeReturn onBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *context = static_cast<ProbeContext *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // An unset duration is the largest 64-bit value and would count as -1 here, so it is left out.
    if (buffer && GST_BUFFER_DURATION_IS_VALID(buffer))
        context->delivered->fetch_add(qint64(GST_BUFFER_DURATION(buffer)));
    if (!*context->firstSeen) {
        *context->firstSeen = true;
        // Runs on a streaming thread, once per pipeline. The callback must not call begin, finish
        // or abort, since stopping the pipeline waits for this very thread.
        if (*context->firstBuffer)
            (*context->firstBuffer)();
    }
    return GST_PAD_PROBE_OK;
}

void freeContext(gpointer data)
{
    delete static_cast<ProbeContext *>(data);
}

GstElement *make(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

GstSpeechOutput::GstSpeechOutput() = default;

// Defined here because the unique_ptr needs the complete Pipeline type to delete it.
GstSpeechOutput::~GstSpeechOutput() = default;

void GstSpeechOutput::setFirstBufferCallback(const std::function<void()> &callback)
{
    m_firstBuffer = callback;
}

bool GstSpeechOutput::begin(int sampleRate)
{
    m_pipeline.reset();
    if (sampleRate <= 0)
        return false;
    // The sound channels' choice of output: one audio stack for both.
    GstSoundDevice probe;
    const QString sinkName = probe.audioSinkName();
    if (sinkName.isEmpty())
        return false;

    auto p = std::make_unique<Pipeline>();
    p->pipeline.reset(gst_pipeline_new(nullptr));
    if (!p->pipeline)
        return false;
    // A new pipeline carries a floating reference; sinking it makes that reference the handle's
    // own.
    gst_object_ref_sink(p->pipeline.get());
    GstElement *source = make("appsrc");
    GstElement *convert = make("audioconvert");
    GstElement *resample = make("audioresample");
    GstElement *sink = GstPlayback::makeAudioSink(sinkName);
    if (!source || !convert || !resample || !sink) {
        // No bin owns these elements yet, so those that were made are released by hand. Once added
        // below, they go with the pipeline.
        for (GstElement *e : {source, convert, resample, sink}) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        return false;
    }
    gst_bin_add_many(GST_BIN(p->pipeline.get()), source, convert, resample, sink, nullptr);
    if (!gst_element_link_many(source, convert, resample, sink, nullptr))
        return false;

    CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
        G_TYPE_INT, sampleRate, "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved",
        nullptr));
    // The whole utterance may be queued: synthesis runs ahead of playback
    // and must never wait for it, so that a stop is never held up.
    g_object_set(source, "caps", caps.get(), "format", GST_FORMAT_TIME, "block", FALSE, "max-bytes",
        guint64(0), "is-live", FALSE, nullptr);

    PadPtr pad(gst_element_get_static_pad(sink, "sink"));
    if (pad) {
        auto *context = new ProbeContext {&m_deliveredNs, &m_firstBuffer, &p->firstSeen};
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, onBuffer, context, freeContext);
    }

    p->source = source;
    p->bus.reset(gst_element_get_bus(p->pipeline.get()));
    if (gst_element_set_state(p->pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Only a pipeline that started is kept, so after a failed begin write returns false and finish
    // does nothing. The move leaves the Pipeline object where it is, and the probe's pointer to
    // firstSeen stays good.
    m_pipeline = std::move(p);
    m_written = 0;
    m_rate = sampleRate;
    return true;
}

bool GstSpeechOutput::write(std::span<const qint16> samples)
{
    if (!m_pipeline || samples.empty())
        return m_pipeline != nullptr;
    const gsize bytes = samples.size_bytes();
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    if (!buffer)
        return false;
    gst_buffer_fill(buffer, 0, samples.data(), bytes);
    // Both ends come from the running sample count, so rounding never adds up. At 22050 Hz single
    // samples end at 45351, 90702 and 136054 ns; the third lasts 45352 ns to make up for the
    // fractions cut before.
    const auto start
        = GstClockTime(gst_util_uint64_scale(quint64(m_written), GST_SECOND, quint64(m_rate)));
    m_written += qint64(samples.size());
    const auto end
        = GstClockTime(gst_util_uint64_scale(quint64(m_written), GST_SECOND, quint64(m_rate)));
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DURATION(buffer) = end - start;
    // The source takes the buffer whatever the result.
    return gst_app_src_push_buffer(GST_APP_SRC(m_pipeline->source), buffer) == GST_FLOW_OK;
}

void GstSpeechOutput::finish(const std::function<bool()> &cancelled)
{
    if (!m_pipeline)
        return;
    // The end mark queues behind the samples already pushed; without it the wait below would have
    // no end of stream to see.
    gst_app_src_end_of_stream(GST_APP_SRC(m_pipeline->source));
    GstPlayback::waitForEnd(
        m_pipeline->pipeline.get(), m_pipeline->bus.get(), kPollSlice, kStallLimit, cancelled);
    m_pipeline.reset();
}

void GstSpeechOutput::abort()
{
    m_pipeline.reset();
}

// The module's entry point for speech, looked up by name when it is loaded.
extern "C" __attribute__((visibility("default"))) SpeechOutput *kirevo_make_speech_output()
{
    return new GstSpeechOutput;
}
