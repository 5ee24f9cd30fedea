/*
 * Speaks text on a worker thread: speak puts a job in a single slot, run takes it out, and say
 * passes it through the analyser, the voice and the output. Each speak or stop raises
 * m_generation, and a job whose number no longer matches is out of date and ends at its next
 * check. m_mutex guards the slot, the numbers, the settings and the flags, but is not held while
 * analysing, synthesising or playing, so callers are not held up by speech.
 */
#include "speech/EspeakSpeechEngine.h"

#include "sound/GstSoundModule.h"
#include "speech/EspeakVoice.h"
#include "speech/MecabTagger.h"
#include "speech/SpeechTap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace {

// The folder the synthesiser reads its data from, found the way it finds
// it itself: the variable's folder, then the home folder, then its own.
QString espeakDataDir()
{
    const auto isDir = [](const QString &path) { return QFileInfo(path).isDir(); };
    QString variable = qEnvironmentVariable("ESPEAK_DATA_PATH");
    if (!variable.isEmpty()) {
        // The variable may name the data folder or its parent; the parent is tried first.
        if (isDir(variable + QStringLiteral("/espeak-ng-data")))
            return variable + QStringLiteral("/espeak-ng-data");
        if (isDir(variable))
            return variable;
    }
    QString home = QDir::homePath() + QStringLiteral("/espeak-ng-data");
    if (isDir(home))
        return home;
    return QStringLiteral(KIREVO_ESPEAK_DATA_DIR);
}

// The analyser's system dictionary: the UTF-8 build it prefers, or the one
// its configuration file names.
bool mecabDictionaryInstalled()
{
    if (QFileInfo::exists(MecabTagger::utf8DictionaryDir() + QStringLiteral("/sys.dic")))
        return true;
    QString rc = qEnvironmentVariable("MECABRC");
    if (rc.isEmpty())
        rc = QFileInfo::exists(QDir::homePath() + QStringLiteral("/.mecabrc"))
            ? QDir::homePath() + QStringLiteral("/.mecabrc")
            : QStringLiteral("/etc/mecabrc");
    QFile file(rc);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A configuration file is a few lines; more is not one.
    for (int i = 0; i < 1000 && !file.atEnd(); ++i) {
        // Lines without an equals sign, or starting with one, are skipped. "dicdir = /x/dic" leads
        // to /x/dic/sys.dic, and the first dicdir line decides even when that file does not exist.
        const QByteArray line = file.readLine(4096).trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == "dicdir")
            return QFileInfo::exists(QString::fromLocal8Bit(line.mid(equals + 1).trimmed())
                + QStringLiteral("/sys.dic"));
    }
    return false;
}

} // namespace

bool EspeakSpeechEngine::installed()
{
    const QDir data(espeakDataDir());
    for (const char *file : {"phontab", "phondata", "phonindex", "ja_dict", "lang/jpx/ja"}) {
        if (!QFileInfo(data.filePath(QLatin1String(file))).isFile())
            return false;
    }
    return mecabDictionaryInstalled();
}

std::unique_ptr<EspeakSpeechEngine> EspeakSpeechEngine::create(
    std::unique_ptr<SpeechOutput> output, const QString &settingsPath)
{
    EspeakVoice *voice = EspeakVoice::instance();
    if (!voice)
        return nullptr;
    // Without the analyser kanji could not be read: better no speech than
    // speech that skips every kanji.
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger)
        return nullptr;
    if (!output)
        output = GstSoundModule::makeSpeechOutput();
    // Without the sound module there is nowhere to speak to.
    if (!output)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<EspeakSpeechEngine>(
        new EspeakSpeechEngine(voice, std::move(tagger), std::move(output), settingsPath));
}

EspeakSpeechEngine::EspeakSpeechEngine(EspeakVoice *voice, std::unique_ptr<MecabTagger> tagger,
    std::unique_ptr<SpeechOutput> output, QString settingsPath)
    : m_voice(voice)
    , m_tagger(std::move(tagger))
    , m_output(std::move(output))
    , m_settingsPath(std::move(settingsPath))
    , m_settings(SpeechVoice::load(m_settingsPath))
{
    // Started in the body, once every member is initialised, because run uses the mutex, the
    // conditions and the flags at once.
    m_thread = std::thread([this] { run(); });
}

EspeakSpeechEngine::~EspeakSpeechEngine()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        // Makes the job being said out of date, so that the join below need not wait for the whole
        // utterance.
        ++m_generation;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

// The caller must hold m_mutex. The number is raised before the job takes it, so the first job is
// 1 and 0 stays free to mean that nothing is being said.
bool EspeakSpeechEngine::speakLocked(const QString &text, const SpeechVoice &voice)
{
    // A new utterance cuts off the one being said.
    ++m_generation;
    m_pending = Job {text, voice, m_generation};
    m_wake.notify_all();
    return true;
}

bool EspeakSpeechEngine::speak(const QString &text)
{
    const std::lock_guard lock(m_mutex);
    return speakLocked(text, m_settings);
}

bool EspeakSpeechEngine::speakWith(const QString &text, const SpeechVoice &voice)
{
    const std::lock_guard lock(m_mutex);
    return speakLocked(text, voice);
}

bool EspeakSpeechEngine::stop()
{
    const std::lock_guard lock(m_mutex);
    // With job 4 being said, the number becomes 5 and current(4) turns false. The call does not
    // wait for the thread to notice; waitIdle does.
    ++m_generation;
    m_pending.reset();
    return true;
}

qint32 EspeakSpeechEngine::status()
{
    const std::lock_guard lock(m_mutex);
    if (m_failed)
        return -1;
    // A cut-off job no longer counts as speech, even while the thread is still leaving it:
    // m_speaking 4 against m_generation 5 gives 0.
    return (m_pending || (m_speaking != 0 && m_speaking == m_generation)) ? 1 : 0;
}

// Takes m_mutex itself, which is not recursive, so it must not be called with the lock held.
bool EspeakSpeechEngine::current(quint64 generation) const
{
    const std::lock_guard lock(m_mutex);
    return generation == m_generation;
}

SpeechVoice EspeakSpeechEngine::voice() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings;
}

bool EspeakSpeechEngine::setVoice(const SpeechVoice &voice)
{
    {
        const std::lock_guard lock(m_mutex);
        // The new settings apply from the next speak, even when saving fails. A job already queued
        // keeps its own copy. The file is written after the lock is released, so that the speaking
        // thread's checks do not wait for the disk.
        m_settings = voice.clamped();
    }
    return SpeechVoice::save(voice, m_settingsPath);
}

bool EspeakSpeechEngine::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [this] { return !m_pending && m_speaking == 0; });
}

QStringList EspeakSpeechEngine::voiceVariants() const
{
    return m_voice->variants();
}

void EspeakSpeechEngine::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit)
                break;
            // Emptying the slot and setting m_speaking under one lock leaves no moment in which
            // status or waitIdle could take a job just picked up for silence.
            job = std::move(*m_pending);
            m_pending.reset();
            m_speaking = job.generation;
        }
        say(job);
        {
            const std::lock_guard lock(m_mutex);
            m_speaking = 0;
        }
        m_idle.notify_all();
    }
}

void EspeakSpeechEngine::say(const Job &job)
{
    const QString reading = m_tagger->reading(job.text);
    // An empty announcement, or one of symbols only, says nothing.
    if (reading.isEmpty() || !current(job.generation))
        return;
    // The output is opened only after the check above, so a job overtaken during the analysis
    // never touches it.
    if (!m_output->begin(m_voice->sampleRate())) {
        const std::lock_guard lock(m_mutex);
        // Status stays -1 until a later job opens the output; stop does not clear it.
        m_failed = true;
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_failed = false;
    }
    const auto cancelled = [this, &job] { return !current(job.generation); };
    // A live recording hears the utterance as the output gets it.
    const std::shared_ptr<const SpeechTap::Listener> tap = SpeechTap::listener();
    if (tap)
        tap->begin(m_voice->sampleRate());
    const bool said = m_voice->synthesize(
        reading, job.voice, [this, &cancelled, &tap](std::span<const qint16> samples) {
            // Checked for each block of samples, so this is where a new speak or a stop takes
            // hold. Returning false ends the synthesis and leads to the abort below.
            if (cancelled() || !m_output->write(samples))
                return false;
            if (tap)
                tap->write(samples);
            return true;
        });
    // Samples may still be playing once the synthesis is done, so finish gets the same check, and
    // a cut during it still aborts the recording's copy.
    if (said && !cancelled()) {
        m_output->finish(cancelled);
        if (tap && cancelled())
            tap->abort();
    } else {
        m_output->abort();
        if (tap)
            tap->abort();
    }
}
