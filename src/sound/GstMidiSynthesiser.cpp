#include "sound/GstMidiSynthesiser.h"

#include "sound/WavFile.h"

#include <QFile>
#include <QFileInfo>

#include <gst/app/gstappsink.h>

#include <iterator>

using namespace GstHandles;

namespace {

constexpr const char *kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// What the synthesiser hands on: one rate and layout, so that the header
// written ahead of it is known.
constexpr quint32 kSynthRate = 44100;
constexpr quint32 kSynthChannels = 2;

// The synthesised samples are looked for this often.
constexpr GstClockTime kWaitSlice = 250 * GST_MSECOND;
// Going back to ready after a file; a minute would mean a hung decoder.
constexpr GstClockTime kSettleTimeout = 10 * GST_SECOND;
// Synthesising runs far faster than real time; a file that takes this long
// would be hours of music or a hung decoder.
constexpr GstClockTime kSynthesisTimeout = 30 * GST_SECOND;
// Synthesised sounds are kept up to this size in all; beyond it the store
// starts again. A step sound takes some tens of kilobytes.
constexpr qint64 kSynthesisedLimit = 64 * 1024 * 1024;

} // namespace

GstMidiSynthesiser::~GstMidiSynthesiser()
{
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

void GstMidiSynthesiser::useSoundFont(GstElement *synthesiser)
{
    if (QFileInfo::exists(kSoundFont))
        g_object_set(synthesiser, "soundfont", kSoundFont, nullptr);
}

bool GstMidiSynthesiser::ready()
{
    if (m_pipeline || m_broken)
        return !m_broken;
    m_broken = true;
    ElementPtr bin(gst_pipeline_new(nullptr));
    if (!bin)
        return false;
    gst_object_ref_sink(bin.get());
    GstElement *parts[] = {gst_element_factory_make("filesrc", nullptr),
        gst_element_factory_make("midiparse", nullptr),
        gst_element_factory_make("fluiddec", nullptr),
        gst_element_factory_make("audioconvert", nullptr),
        gst_element_factory_make("audioresample", nullptr),
        gst_element_factory_make("appsink", nullptr)};
    bool complete = true;
    for (GstElement *part : parts) {
        if (part)
            gst_bin_add(GST_BIN(bin.get()), part); // the bin takes the floating reference
        else
            complete = false;
    }
    if (!complete)
        return false;
    for (size_t i = 0; i + 2 < std::size(parts); ++i) {
        if (!gst_element_link(parts[i], parts[i + 1]))
            return false;
    }
    const CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
        "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, int(kSynthRate), "channels",
        G_TYPE_INT, int(kSynthChannels), nullptr));
    if (!gst_element_link_filtered(parts[4], parts[5], caps.get()))
        return false;
    useSoundFont(parts[2]);
    // As fast as it can be made, not in real time.
    g_object_set(parts[5], "sync", FALSE, nullptr);
    m_source = parts[0];
    m_sink = parts[5];
    m_resettable = {parts[0], parts[1], parts[3], parts[4], parts[5]};
    // Ready loads the sound font, once.
    if (gst_element_set_state(bin.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(bin.get(), GST_STATE_NULL);
        return false;
    }
    m_bus.reset(gst_element_get_bus(bin.get()));
    m_pipeline = std::move(bin);
    m_broken = false;
    return true;
}
// Takes the synthesised samples into the file after its header; false
// when the synthesiser failed or did not finish in time.
bool GstMidiSynthesiser::collect(const MemoryFile &wave)
{
    struct SampleUnref
    {
        void operator()(GstSample *sample) const { gst_sample_unref(sample); }
    };
    auto *appSink = reinterpret_cast<GstAppSink *>(m_sink);
    quint64 bytes = 0;
    GstClockTime waited = 0;
    const QByteArray header = WavFile::header(kSynthRate, kSynthChannels, 0);
    if (!wave.write(header))
        return false;
    for (;;) {
        std::unique_ptr<GstSample, SampleUnref> sample(
            gst_app_sink_try_pull_sample(appSink, kWaitSlice));
        if (!sample) {
            if (gst_app_sink_is_eos(appSink))
                break;
            MessagePtr error(gst_bus_pop_filtered(m_bus.get(), GST_MESSAGE_ERROR));
            if (error || (waited += kWaitSlice) >= kSynthesisTimeout)
                return false;
            continue;
        }
        GstBuffer *buffer = gst_sample_get_buffer(sample.get());
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            continue;
        const bool written
            = wave.write(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
        bytes += map.size;
        gst_buffer_unmap(buffer, &map);
        if (!written || bytes > quint64(kSynthesisedLimit))
            return false;
    }
    MessagePtr error(gst_bus_pop_filtered(m_bus.get(), GST_MESSAGE_ERROR));
    return !error && bytes > 0
        && wave.writeAt(WavFile::header(kSynthRate, kSynthChannels, quint32(bytes)), 0);
}
// The file synthesised into wave audio; null when it is no MIDI file the
// synthesiser can play. A file is synthesised again only when it changed.
std::shared_ptr<MemoryFile> GstMidiSynthesiser::wave(const QString &path)
{
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    const auto it = m_made.constFind(key);
    if (it != m_made.constEnd() && it->size == info.size() && it->modified == info.lastModified())
        return it->wave;
    if (!ready())
        return nullptr;
    auto wave = std::make_shared<MemoryFile>();
    if (!wave->isValid())
        return nullptr;

    while (MessagePtr old {gst_bus_pop(m_bus.get())}) { }
    g_object_set(m_source, "location", QFile::encodeName(key).constData(), nullptr);
    const bool ok
        = gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE
        && collect(*wave);
    // Back to ready, which keeps the sound font loaded for the next file.
    // The other elements go further, to null: the MIDI parser keeps what
    // it read of a file until then.
    gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
    gst_element_get_state(m_pipeline.get(), nullptr, nullptr, kSettleTimeout);
    for (GstElement *part : m_resettable) {
        gst_element_set_state(part, GST_STATE_NULL);
        gst_element_set_state(part, GST_STATE_READY);
    }
    if (!ok)
        return nullptr;

    const qint64 size = wave->size();
    if (m_madeBytes + size > kSynthesisedLimit) {
        m_made.clear();
        m_madeBytes = 0;
    }
    m_made.insert(key, Made {info.size(), info.lastModified(), wave});
    m_madeBytes += size;
    return wave;
}