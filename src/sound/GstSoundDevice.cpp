#include "sound/GstSoundDevice.h"

#include "platform/RuntimeLibrary.h"
#include "sound/GstHandles.h"
#include "sound/GstMidiSynthesiser.h"
#include "sound/GstPlayback.h"
#include "sound/WavFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gst/gst.h>

#include <cstdio>
#include <vector>

namespace {

using namespace GstHandles;

// playbin's flag value for "audio" alone: a sound file never needs a video
// window or subtitles, even when it carries a cover picture. Nothing here
// sets a volume, and the software volume element that "soft-volume" adds
// is never freed with its pipeline, a few kilobytes for every sound opened.
constexpr guint kPlayFlagsAudioOnly = 0x02;

// Opening reads only the head of the file; a minute would mean a hung
// decoder, and the program must not hang with it.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;
// A synchronous play looks at the position this often, and gives up when it
// has not moved for the stall limit.
constexpr GstClockTime kWaitSlice = 250 * GST_MSECOND;
constexpr GstClockTime kStallLimit = 5 * GST_SECOND;

ElementPtr makeOwned(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (element)
        gst_object_ref_sink(element);
    return ElementPtr(element);
}

QString factoryName(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)))
                   : QString();
}

// Names of every element inside a bin, at any depth.
QStringList elementNames(GstElement *bin)
{
    QStringList names;
    IteratorPtr it(gst_bin_iterate_recurse(GST_BIN(bin)));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it.get(), &item)) {
        case GST_ITERATOR_OK:
            names.append(factoryName(GST_ELEMENT(g_value_get_object(&item))));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            names.clear();
            gst_iterator_resync(it.get());
            break;
        default: done = true; break;
        }
    }
    g_value_unset(&item);
    return names;
}

QString findAudioSink();

// The sound library writes each device it fails to open to the terminal
// itself; while the output is looked for, those lines say nothing that the
// one line after the probe does not. The library the ALSA sink uses is the
// one opened here, as a library is loaded once per process.
using AlsaErrorHandler = void (*)(const char *, int, const char *, int, const char *, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void silentAlsaError(const char *, int, const char *, int, const char *, ...) { }

AlsaSetErrorHandler alsaSetErrorHandler()
{
    static const AlsaSetErrorHandler set = [] {
        AlsaSetErrorHandler function = nullptr;
        void *library = RuntimeLibrary::open("libasound.so.2");
        if (library)
            RuntimeLibrary::resolve(library, "snd_lib_error_set_handler", function);
        return function;
    }();
    return set;
}

// Asks the platform's automatic choice of audio output which real output it
// would use; when it has none it would quietly use a sink of its own, which
// is not guaranteed to keep time. The outputs that fail are not reported
// one by one; that there is none is said once, in one line.
QString probeAudioSink()
{
    const AlsaSetErrorHandler setAlsaHandler = alsaSetErrorHandler();
    if (setAlsaHandler)
        setAlsaHandler(&silentAlsaError);
    const auto loud = qScopeGuard([setAlsaHandler] {
        if (setAlsaHandler)
            setAlsaHandler(nullptr);
    });
    // The OpenAL sink logs its failures unless told not to; a user who set
    // a level keeps it.
    if (!qEnvironmentVariableIsSet("ALSOFT_LOGLEVEL"))
        qputenv("ALSOFT_LOGLEVEL", "0");
    const QString chosen = findAudioSink();
    if (chosen == QLatin1String("fakesink"))
        std::fputs("KirevoVoz4: 音声の出力装置が見つからないため、音は鳴りません "
                   "(no audio output device: sound is off)\n",
            stderr);
    return chosen;
}

QString findAudioSink()
{
    QString fallback = QStringLiteral("fakesink");
    ElementPtr probe = makeOwned("autoaudiosink");
    if (!probe)
        return fallback;
    if (gst_element_set_state(probe.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(probe.get(), GST_STATE_NULL);
        return fallback;
    }
    QString chosen;
    const QStringList names = elementNames(probe.get());
    if (!names.isEmpty())
        chosen = names.first();
    gst_element_set_state(probe.get(), GST_STATE_NULL);
    if (chosen.isEmpty() || chosen == fallback)
        return fallback;
    return chosen;
}

// A tenth of a second of silence, for warming up the wave path.
QByteArray silentWav()
{
    const std::vector<qint16> silence(8000 / 10, 0);
    return WavFile::pcm16Mono(silence, 8000);
}

void onElementSetup(GstElement *, GstElement *element, gpointer)
{
    if (factoryName(element) == QLatin1String("fluiddec"))
        GstMidiSynthesiser::useSoundFont(element);
}

bool matchesType(GstElement *pipeline, SoundType type)
{
    const QStringList names = elementNames(pipeline);
    switch (type) {
    case SoundType::WaveAudio: return names.contains(QStringLiteral("wavparse"));
    case SoundType::Sequencer:
        return names.contains(QStringLiteral("midiparse"))
            || names.contains(QStringLiteral("wildmididec"));
    case SoundType::MpegVideo: return true;
    }
    return false;
}

} // namespace

struct GstSoundDevice::Channel
{
    ElementPtr pipeline;
    BusPtr bus;
    bool ended = false;
    // What the pipeline reads from, when that is not the user's file.
    std::shared_ptr<const void> source;

    explicit Channel(ElementPtr p)
        : pipeline(std::move(p))
        , bus(gst_element_get_bus(pipeline.get()))
    { }
    ~Channel() { gst_element_set_state(pipeline.get(), GST_STATE_NULL); }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    // Takes every waiting message off the bus, noting the end of the sound.
    void drain()
    {
        while (MessagePtr message {gst_bus_pop(bus.get())}) {
            if (GST_MESSAGE_TYPE(message.get()) & (GST_MESSAGE_EOS | GST_MESSAGE_ERROR))
                ended = true;
        }
    }

    bool hasError()
    {
        MessagePtr error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        return error != nullptr;
    }

    bool settle() const
    {
        return gst_element_get_state(pipeline.get(), nullptr, nullptr, kOpenTimeout)
            != GST_STATE_CHANGE_FAILURE;
    }

    std::optional<qint64> durationNs() const
    {
        gint64 duration = 0;
        if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &duration) && duration >= 0)
            return duration;
        return std::nullopt;
    }
};

GstSoundDevice::GstSoundDevice() = default;

GstSoundDevice::~GstSoundDevice()
{
    // Channels that read synthesised sound go before the synthesiser.
    m_channels.clear();
}

bool GstSoundDevice::ensureStarted()
{
    static const bool started = [] {
        GError *raw = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &raw);
        ErrorPtr error(raw);
        return ok;
    }();
    return started;
}

QString GstSoundDevice::audioSinkName()
{
    if (!ensureStarted())
        return {};
    // The output is looked for once in the life of the process: probing
    // opens real devices and takes time.
    static const QString sinkName = probeAudioSink();
    return sinkName;
}

GstSoundDevice::Channel *GstSoundDevice::find(const QString &alias) const
{
    const auto it = m_channels.find(alias);
    return it == m_channels.end() ? nullptr : it->second.get();
}

void GstSoundDevice::close(const QString &alias)
{
    m_channels.erase(alias);
}

void GstSoundDevice::prepare(const QList<SoundType> &types)
{
    if (types.isEmpty() || audioSinkName().isEmpty())
        return;
    if (types.contains(SoundType::Sequencer)) {
        if (!m_synthesiser)
            m_synthesiser = std::make_unique<GstMidiSynthesiser>();
        m_synthesiser->ready();
    }
    // Opening a short silence once loads everything a wave file needs.
    auto silence = std::make_shared<MemoryFile>();
    if (silence->isValid() && silence->write(silentWav())) {
        const QString alias = QStringLiteral("\x01prepare");
        openUri(alias, QString::fromUtf8(silence->path()), SoundType::WaveAudio, silence);
        close(alias);
    }
}

bool GstSoundDevice::open(const QString &alias, const QString &path, SoundType type)
{
    close(alias);
    if (type != SoundType::Sequencer)
        return openUri(alias, QFileInfo(path).absoluteFilePath(), type, nullptr);
    if (audioSinkName().isEmpty())
        return false;
    if (!m_synthesiser)
        m_synthesiser = std::make_unique<GstMidiSynthesiser>();
    std::shared_ptr<MemoryFile> wave = m_synthesiser->wave(path);
    if (!wave)
        return false;
    return openUri(alias, QString::fromUtf8(wave->path()), SoundType::WaveAudio, wave);
}

bool GstSoundDevice::openUri(const QString &alias, const QString &path, SoundType type,
    std::shared_ptr<const void> keepAlive)
{
    const QString sinkName = audioSinkName();
    if (sinkName.isEmpty())
        return false;

    // The path goes in as a URI value, so no character in it has a meaning.
    const QByteArray localPath = QFile::encodeName(path);
    GError *raw = nullptr;
    CharPtr uri(gst_filename_to_uri(localPath.constData(), &raw));
    ErrorPtr error(raw);
    if (!uri)
        return false;

    ElementPtr pipeline = makeOwned("playbin");
    if (!pipeline)
        return false;
    GstElement *sink = GstPlayback::makeAudioSink(sinkName);
    if (!sink)
        return false;
    // playbin sinks the floating reference of the sink it is given.
    g_object_set(pipeline.get(), "uri", uri.get(), "audio-sink", sink, "flags", kPlayFlagsAudioOnly,
        nullptr);
    g_signal_connect(pipeline.get(), "element-setup", G_CALLBACK(onElementSetup), nullptr);

    auto channel = std::make_unique<Channel>(std::move(pipeline));
    channel->source = std::move(keepAlive);
    GstElement *p = channel->pipeline.get();
    if (gst_element_set_state(p, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstState state = GST_STATE_NULL;
    if (gst_element_get_state(p, &state, nullptr, kOpenTimeout) != GST_STATE_CHANGE_SUCCESS
        || state != GST_STATE_PAUSED || channel->hasError())
        return false;
    gint audioStreams = 0;
    g_object_get(p, "n-audio", &audioStreams, nullptr);
    if (audioStreams < 1 || !matchesType(p, type))
        return false;
    channel->drain();
    channel->ended = false;
    m_channels[alias] = std::move(channel);
    return true;
}

void GstSoundDevice::play(const QString &alias, bool wait)
{
    Channel *channel = find(alias);
    if (!channel)
        return;
    GstElement *p = channel->pipeline.get();

    gst_element_set_state(p, GST_STATE_PAUSED);
    channel->settle();
    gint64 position = 0;
    // A freshly opened file is already at its start; seeking it again would
    // only make a key click later.
    if (!gst_element_query_position(p, GST_FORMAT_TIME, &position) || position != 0) {
        gst_element_seek_simple(
            p, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        channel->settle();
    }
    channel->drain();
    channel->ended = false;
    if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        channel->ended = true;
        return;
    }
    if (!wait)
        return;

    // Blocks on the bus itself rather than on an event loop: the windows
    // are meant to stand still until the sound has ended. A decoder that
    // stops moving must not hold them for ever, so the wait also ends when
    // the position has stood still for a while.
    GstPlayback::waitForEnd(p, channel->bus.get(), kWaitSlice, kStallLimit);
    channel->ended = true;
    gst_element_set_state(p, GST_STATE_PAUSED);
    channel->settle();
}

void GstSoundDevice::stop(const QString &alias)
{
    Channel *channel = find(alias);
    if (!channel)
        return;
    gst_element_set_state(channel->pipeline.get(), GST_STATE_PAUSED);
    channel->settle();
}

bool GstSoundDevice::isOpen(const QString &alias) const
{
    return find(alias) != nullptr;
}

bool GstSoundDevice::isPlaying(const QString &alias)
{
    Channel *channel = find(alias);
    if (!channel)
        return false;
    channel->drain();
    if (channel->ended)
        return false;
    GstState current = GST_STATE_NULL;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(channel->pipeline.get(), &current, &pending, 0);
    return current == GST_STATE_PLAYING || pending == GST_STATE_PLAYING;
}

std::optional<qint64> GstSoundDevice::lengthMs(const QString &alias)
{
    Channel *channel = find(alias);
    if (!channel)
        return std::nullopt;
    if (const std::optional<qint64> ns = channel->durationNs())
        return *ns / GST_MSECOND;
    return std::nullopt;
}

// The module's one entry point, looked up by name when it is loaded.
extern "C" __attribute__((visibility("default"))) SoundDevice *kirevo_make_sound_device()
{
    return new GstSoundDevice;
}
