#include "record/LiveRecorder.h"

#include "dialogs/MessageBox.h"
#include "platform/StreamedFile.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"
#include "record/RecordModule.h"
#include "record/RecordingMark.h"
#include "record/RecordingName.h"
#include "record/RecordingRecovery.h"
#include "sound/mdlSndAPI.h"
#include "speech/SpeechTap.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include <malloc.h>

namespace {

// Sound reaches the file this much after its frame, so that a sound
// decoded on the other thread is mixed in at its own time.
constexpr qint64 AudioLagFrames = AudioMix::Rate * 3 / 2;

// A frame is megabytes, drawn on the GUI thread and freed on the encoder's
// threads, and the encoders' own picture buffers are as large. The allocator
// by default raises the size it maps afresh to the largest block freed, so
// that every later frame comes from the arena of whichever thread asks, and
// then lets each arena keep twice that free for ever: with a few dozen
// threads coming and going over many recordings, RSS grew by hundreds of
// megabytes, the heap itself staying flat, and malloc_trim cannot give back
// the free top of any arena but the main one. A fixed threshold maps such
// blocks on their own and unmaps them when freed.
void keepFramesOutOfArenas()
{
    static const bool done = [] {
        ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

LiveRecorder::LiveRecorder(QWidget &board, mdlSndAPI &sound, std::function<QString()> route)
    : m_board(board)
    , m_sound(sound)
    , m_route(std::move(route))
{
    keepFramesOutOfArenas();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / Fps / 2);
    connect(&m_timer, &QTimer::timeout, this, &LiveRecorder::tick);
}

void LiveRecorder::setFrameChoice(int scale, int fps)
{
    if (isRecording())
        return;
    m_scale = std::clamp(scale, 1, 4);
    m_fps = fps == 60 ? 60 : 30;
    // Half a frame, so that no frame falls due long before its tick.
    m_timer.setInterval(1000 / m_fps / 2);
}

LiveRecorder::~LiveRecorder()
{
    if (isRecording())
        stop(nullptr);
    // Every file stopped is finished before the program goes.
    {
        const std::lock_guard lock(m_finishMutex);
        m_finishQuit = true;
    }
    m_finishWake.notify_all();
    if (m_finisher.joinable())
        m_finisher.join();
}

QString LiveRecorder::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() : movies;
}

qint64 LiveRecorder::droppedFrames() const
{
    // stop() adds the encoder's count to m_dropped before releasing the encoder, so the total
    // stays readable after the recording ends.
    return m_dropped + (m_encoder ? m_encoder->droppedFrames() : 0);
}

qint64 LiveRecorder::nowFrame() const
{
    // The shared time base: wall-clock milliseconds since start() as a position in the sound.
    // Frames use the same clock, which keeps picture and sound together.
    return AudioMix::frameAt(m_clock.elapsed());
}

bool LiveRecorder::start(QString *reason)
{
    QString why;
    if (isRecording())
        return true;
    const QString dir = folder();
    if (!QDir().mkpath(dir)) {
        if (reason)
            *reason
                = QStringLiteral("フォルダーを作れません：%1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    m_path = QDir(dir).filePath(RecordingName::fileName(
        SystemClock::now(), m_route ? m_route() : QString(), QStringLiteral("webm")));
    m_decoder = RecordModule::makeDecoder();
    std::unique_ptr<MediaEncoder> encoder = RecordModule::makeEncoder();
    if (!encoder || !m_decoder) {
        if (reason)
            *reason = QStringLiteral("録画の部品を読み込めません：%1")
                          .arg(QString::fromLatin1(RecordModule::fileName()));
        m_decoder.reset();
        return false;
    }
    // A recording never replaces another, one started in the same second included.
    m_file = std::make_unique<StreamedFile>(m_path, StreamedFile::Mode::Fresh);
    m_file->setAlternative(&RecordingName::numbered);
    const bool opened = m_file->open(&why);
    MediaEncoder::Settings settings;
    settings.path = m_file->writePath();
    settings.width = m_board.width() * m_scale;
    settings.height = m_board.height() * m_scale;
    settings.fps = m_fps;
    settings.live = true;
    if (!opened) {
        if (reason)
            *reason = QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(m_path), why);
        m_file.reset();
        m_decoder.reset();
        return false;
    }
    // A pipeline that cannot start stops the recording by itself, with a notice.
    m_encoder = std::move(encoder);
    m_starting = std::make_shared<Starting>();
    m_pendingFrames.clear();
    m_pendingSound.clear();
    postToFinisher([encoder = m_encoder, starting = m_starting, settings]() {
        QString why;
        if (encoder->start(settings, &why)) {
            starting->state.store(1, std::memory_order_release);
        } else {
            starting->reason = why;
            starting->state.store(2, std::memory_order_release);
        }
        return std::optional<Outcome>();
    });
    m_nextIndex = m_framesWritten = m_heldFrames = m_dropped = m_audioDone = 0;
    m_broken = false;
    m_mix = AudioMix();
    m_last = QImage();
    m_quit = false;
    m_worker = std::thread([this] { decodeLoop(); });
    m_clock.start();
    listen(true);
    takeFrame(0);
    m_timer.start();
    m_mark = new RecordingMark(&m_board);
    m_mark->show();
    emit recordingChanged(true);
    return true;
}

void LiveRecorder::listen(bool on)
{
    if (!on) {
        m_sound.setObserver({});
        SpeechTap::setListener(nullptr);
        // An utterance cut by the stop must not run on into the next recording.
        const std::lock_guard lock(m_mutex);
        m_utterance.reset();
        return;
    }
    m_sound.setObserver([this](const QString &file, const QString &channel) {
        const int lane = AudioMix::laneOf(channel);
        const std::optional<SoundType> type = mdlSndAPI::typeOf(file);
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back({lane, nowFrame(), file, type.value_or(SoundType::WaveAudio)});
        m_wake.notify_one();
    });
    auto listener = std::make_shared<SpeechTap::Listener>();
    listener->begin = [this](int rate) {
        const std::lock_guard lock(m_mutex);
        m_utterance = Utterance {nowFrame(), rate, 0};
        m_events.push_back({MixEvent::Kind::Stop, AudioMix::SpeechLane, m_utterance->frame, {}});
    };
    listener->write = [this](std::span<const qint16> samples) {
        int rate = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_utterance)
                return;
            rate = m_utterance->rate;
        }
        auto stereo
            = std::make_shared<const std::vector<qint16>>(AudioMix::fromMono(samples, rate));
        const std::lock_guard lock(m_mutex);
        if (!m_utterance)
            return;
        // Pieces follow each other from the utterance's start, as they are heard.
        const qint64 at = m_utterance->frame + m_utterance->samples;
        m_utterance->samples += qint64(stereo->size() / 2);
        m_events.push_back({MixEvent::Kind::Append, AudioMix::SpeechLane, at, std::move(stereo)});
    };
    listener->abort = [this] {
        const std::lock_guard lock(m_mutex);
        m_events.push_back({MixEvent::Kind::Stop, AudioMix::SpeechLane, nowFrame(), {}});
        m_utterance.reset();
    };
    SpeechTap::setListener(std::move(listener));
}

void LiveRecorder::decodeLoop()
{
    for (;;) {
        DecodeJob job;
        {
            std::unique_lock lock(m_mutex);
            // The predicate also covers a notification sent before the wait began. After m_quit
            // the loop still works through the queued jobs and returns only when none is left.
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Stop is the default, so an empty path and a failed decoding both silence the lane. The
        // event keeps the time the sound was asked for, not the time its decoding ended.
        MixEvent event {MixEvent::Kind::Stop, job.lane, job.frame, {}};
        if (!job.path.isEmpty()) {
            QString reason;
            if (std::optional<std::vector<qint16>> samples
                = m_decoder->decode(job.path, job.type, &reason)) {
                event.kind = MixEvent::Kind::Play;
                event.samples = std::make_shared<const std::vector<qint16>>(std::move(*samples));
            }
        }
        post(std::move(event));
    }
}

void LiveRecorder::post(MixEvent event)
{
    const std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

void LiveRecorder::drainEvents()
{
    std::vector<MixEvent> events;
    {
        const std::lock_guard lock(m_mutex);
        // Swapping keeps the lock short. The events are applied without it, as m_mix is touched
        // only by the GUI thread.
        events.swap(m_events);
    }
    for (MixEvent &e : events) {
        switch (e.kind) {
        case MixEvent::Kind::Play: m_mix.play(e.lane, e.frame, std::move(e.samples)); break;
        case MixEvent::Kind::Append: m_mix.append(e.lane, e.frame, std::move(e.samples)); break;
        case MixEvent::Kind::Stop: m_mix.stop(e.lane, e.frame); break;
        }
    }
}

void LiveRecorder::takeFrame(qint64 index)
{
    if (m_mark)
        m_mark->setTaking(true);
    m_last = BoardFrame::render(m_board, m_scale);
    if (m_mark)
        m_mark->setTaking(false);
    if (!pushFrame(m_last, index))
        m_broken = true;
    ++m_framesWritten;
    m_nextIndex = index + 1;
}

int LiveRecorder::encoderState()
{
    const int state = m_starting->state.load(std::memory_order_acquire);
    if (state == 1 && (!m_pendingFrames.empty() || !m_pendingSound.empty())) {
        for (const auto &[frame, index] : m_pendingFrames) {
            if (!m_encoder->addFrame(frame, index))
                m_broken = true;
        }
        if (!m_pendingSound.empty() && !m_encoder->addAudio(m_pendingSound))
            m_broken = true;
        m_pendingFrames.clear();
        m_pendingSound.clear();
    }
    return state;
}

bool LiveRecorder::pushFrame(const QImage &frame, qint64 index)
{
    switch (encoderState()) {
    case 0: m_pendingFrames.emplace_back(frame, index); return true;
    case 1: return m_encoder->addFrame(frame, index);
    default: return false;
    }
}

bool LiveRecorder::pushSound(std::span<const qint16> samples)
{
    switch (encoderState()) {
    case 0: m_pendingSound.insert(m_pendingSound.end(), samples.begin(), samples.end()); return true;
    case 1: return m_encoder->addAudio(samples);
    default: return false;
    }
}

void LiveRecorder::pushAudioUntil(qint64 frame)
{
    if (frame <= m_audioDone || m_broken)
        return;
    m_mix.render(m_audioDone, frame - m_audioDone, m_pcm);
    m_audioDone = frame;
    m_mix.forget(m_audioDone);
    if (!pushSound(m_pcm))
        m_broken = true;
}

void LiveRecorder::tick()
{
    if (!m_encoder)
        return;
    const int state = encoderState();
    if (state == 2) {
        stopOnFailure(m_starting->reason);
        return;
    }
    // A full disk stops the recording at once, keeping what is written.
    const QString failure = state == 1 ? m_encoder->failure() : QString();
    if (m_broken || !failure.isEmpty()) {
        stopOnFailure(failure);
        return;
    }
    const qint64 due = m_clock.elapsed() * m_fps / 1000;
    if (due < m_nextIndex)
        return;
    // Frames missed while the GUI thread was held show what the screen
    // showed then: the picture before.
    while (m_nextIndex < due) {
        if (!pushFrame(m_last, m_nextIndex))
            m_broken = true;
        ++m_nextIndex;
        ++m_heldFrames;
        ++m_framesWritten;
    }
    takeFrame(due);
    drainEvents();
    pushAudioUntil(std::max<qint64>(0, nowFrame() - AudioLagFrames));
}

void LiveRecorder::recoverLeftovers()
{
    const QString dir = folder();
    m_recovery.post([this, dir] {
        RecordingRecovery::Result found = RecordingRecovery::recover(dir);
        if (found.kept.isEmpty() && found.failed.isEmpty())
            return;
        QMetaObject::invokeMethod(this, [this, found = std::move(found)] {
            QStringList lines;
            for (const QString &path : found.kept)
                lines.append(QDir::toNativeSeparators(path));
            QString text = found.kept.isEmpty()
                ? QString()
                : QStringLiteral("前回、終了しないまま止まった録画を、ここまでの分で保存しました：\n%1")
                      .arg(lines.join(QLatin1Char('\n')));
            if (!found.failed.isEmpty())
                text += (text.isEmpty() ? QString() : QStringLiteral("\n\n"))
                    + QStringLiteral("保存できなかった録画：\n%1")
                          .arg(found.failed.join(QLatin1Char('\n')));
            delete m_recoveredBox;
            m_recoveredBox = new QMessageBox(QMessageBox::Information,
                MessageBox::applicationTitle(), QStringLiteral("前回の録画を見つけました"),
                QMessageBox::Ok, m_board.window());
            m_recoveredBox->setObjectName(QStringLiteral("RecordingRecoveredNotice"));
            m_recoveredBox->setInformativeText(text);
            m_recoveredBox->setWindowModality(Qt::NonModal);
            m_recoveredBox->setAttribute(Qt::WA_DeleteOnClose);
            m_recoveredBox->show();
            emit leftoversRecovered(found.kept, found.failed);
        }, Qt::QueuedConnection);
    });
}

bool LiveRecorder::stop(QString *reason)
{
    Q_UNUSED(reason);
    if (!m_encoder)
        return false;
    finish(false, false, QString());
    return true;
}

void LiveRecorder::stopOnFailure(const QString &failure)
{
    finish(true, true, failure.isEmpty() ? QStringLiteral("書き込めません") : failure);
}

void LiveRecorder::tell(const Outcome &o)
{
    if (!isRecording())
        m_path = o.path;
    emit finished(o.path, o.ok, o.reason);
    if (!o.byItself && o.ok)
        return;
    if (o.byItself) {
        m_notice = (o.kept ? QStringLiteral("ここまでの録画を保存しました：\n%1\n\n理由：%2")
                           : QStringLiteral("録画を保存できませんでした：\n%1\n\n理由：%2"))
                       .arg(QDir::toNativeSeparators(o.path), o.cause);
    } else {
        m_notice = QStringLiteral("録画を保存できませんでした：\n%1").arg(o.reason);
    }
    // The panel goes on working while the notice is up: it is a window of
    // its own that waits for no answer, and a second one replaces it.
    delete m_noticeBox;
    m_noticeBox = new QMessageBox(QMessageBox::Warning, MessageBox::applicationTitle(),
        QStringLiteral("録画を止めました"), QMessageBox::Ok, m_board.window());
    m_noticeBox->setObjectName(QStringLiteral("RecordingStoppedNotice"));
    m_noticeBox->setInformativeText(m_notice);
    m_noticeBox->setWindowModality(Qt::NonModal);
    m_noticeBox->setAttribute(Qt::WA_DeleteOnClose);
    m_noticeBox->show();
    if (o.byItself)
        emit stoppedByItself(o.kept ? o.path : QString(), o.cause);
}

void LiveRecorder::finish(bool keepPart, bool byItself, const QString &cause)
{
    m_timer.stop();
    listen(false);
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable())
        m_worker.join();
    drainEvents();
    // The last frame lasts one frame; the sound runs to the video's end.
    pushAudioUntil(AudioMix::frameAt(m_nextIndex * 1000 / m_fps));
    m_dropped += m_encoder->droppedFrames();
    // The decoder's end waits for its pipeline too: it goes with the file.
    std::shared_ptr<SoundDecoder> decoder(std::move(m_decoder));
    // The encoder's end (the frames still queued, the muxer's index) and
    // the file's commit take tens of milliseconds: off the GUI thread.
    std::shared_ptr<MediaEncoder> encoder(std::move(m_encoder));
    std::shared_ptr<StreamedFile> file(std::move(m_file));
    const bool broken = m_broken;
    // What came while the encoder started goes in first; the start's job
    // ran before this one.
    postToFinisher([encoder, decoder, file, keepPart, byItself, cause, broken, starting = m_starting,
                       frames = std::exchange(m_pendingFrames, {}),
                       sound = std::exchange(m_pendingSound, {})]() mutable {
            Outcome o;
            o.byItself = byItself;
            o.cause = cause;
            QString why;
            bool fed = starting->state.load(std::memory_order_acquire) == 1;
            for (const auto &[frame, index] : frames)
                fed = fed && encoder->addFrame(frame, index);
            fed = fed && (sound.empty() || encoder->addAudio(sound));
            frames.clear();
            const bool finished = encoder->finish(&why) && fed && !broken;
            decoder.reset();
            if (starting->state.load() == 2)
                why = starting->reason;
            encoder.reset();
            bool ok = finished;
            if (finished || (keepPart && QFileInfo(file->writePath()).size() > 0))
                ok = file->commit(&why) && finished;
            else
                file->discard();
            o.path = file->finalPath();
            o.kept = QFileInfo::exists(o.path);
            o.ok = ok;
            if (!ok)
                o.reason = QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(o.path),
                    why.isEmpty() ? QStringLiteral("書き込めません") : why);
            file.reset();
            // What the encoder's threads freed below the mapping threshold
            // stays in their arenas' free lists until it is given back.
            ::malloc_trim(0);
            return std::optional<Outcome>(std::move(o));
        });
    delete m_mark;
    emit recordingChanged(false);
}

void LiveRecorder::postToFinisher(std::function<std::optional<Outcome>()> job)
{
    {
        const std::lock_guard lock(m_finishMutex);
        m_toFinish.push_back(std::move(job));
        ++m_finishing;
        if (!m_finisher.joinable())
            m_finisher = std::thread([this] { finishLoop(); });
    }
    m_finishWake.notify_all();
}

void LiveRecorder::finishLoop()
{
    std::unique_lock lock(m_finishMutex);
    for (;;) {
        m_finishWake.wait(lock, [this] { return m_finishQuit || !m_toFinish.empty(); });
        if (m_toFinish.empty())
            return;
        std::function<std::optional<Outcome>()> job = std::move(m_toFinish.front());
        m_toFinish.pop_front();
        lock.unlock();
        std::optional<Outcome> outcome = job();
        job = nullptr;
        lock.lock();
        --m_finishing;
        m_finishWake.notify_all();
        if (outcome) {
            m_outcomes.push_back(std::move(*outcome));
            QMetaObject::invokeMethod(this, &LiveRecorder::collectFinished, Qt::QueuedConnection);
        }
    }
}

void LiveRecorder::collectFinished()
{
    std::vector<Outcome> outcomes;
    {
        const std::lock_guard lock(m_finishMutex);
        outcomes.swap(m_outcomes);
    }
    for (const Outcome &o : outcomes)
        tell(o);
}

void LiveRecorder::waitUntilFinished()
{
    {
        std::unique_lock lock(m_finishMutex);
        m_finishWake.wait(lock, [this] { return m_finishing == 0; });
    }
    collectFinished();
}
