#pragma once

#include "record/AudioMix.h"
#include "platform/BackgroundQueue.h"
#include "record/MediaEncoder.h"
#include "sound/SoundDevice.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QMessageBox;
class QWidget;
class RecordingMark;
class SoundDecoder;
class StreamedFile;
class mdlSndAPI;

// The live recording: the board as it is being driven, taken at 30 frames
// a second, with the sounds the player starts and the speech as it is
// said, into a WebM file in the user's videos folder. Sounds are decoded
// on a thread of the recorder's own and the encoder runs on GStreamer's
// threads, so the GUI thread only takes the pictures and mixes.
class LiveRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int Fps = 30;
    static constexpr int Scale = 2;

    LiveRecorder(QWidget &board, mdlSndAPI &sound, std::function<QString()> route);
    ~LiveRecorder() override;

    bool isRecording() const { return m_encoder != nullptr; }
    // The next recording's whole scale (1 … 4) and frames a second (30 or
    // 60); a recording that runs keeps its own.
    void setFrameChoice(int scale, int fps);
    int scale() const { return m_scale; }
    int fps() const { return m_fps; }
    // Begins a recording; false with the reason.
    bool start(QString *reason);
    // Stops taking frames at once and finishes the file off the GUI thread,
    // so that the panel never waits for the encoder; false when nothing was
    // being recorded. A file that cannot be finished leaves no part of it,
    // and a notice that waits for no answer says so (finished() too).
    bool stop(QString *reason);
    // Waits until every stopped recording's file is finished, and tells
    // what became of them; for the end of the program and for tests.
    void waitUntilFinished();

    // The folder recordings go to; the user's videos folder unless set.
    QString folder() const;
    void setFolder(const QString &folder) { m_folder = folder; }
    // The file of the recording running, or of the last one once it is
    // finished (a name taken meanwhile gets a number).
    QString path() const { return m_path; }

    qint64 framesWritten() const { return m_framesWritten; }
    // Frames the encoder could not take in time.
    qint64 droppedFrames() const;
    // Frames that repeat the one before, because the GUI thread was held
    // (a pause, a sound played to its end) when they were due.
    qint64 heldFrames() const { return m_heldFrames; }

    // What was said when the recording last stopped by itself (the disk
    // filled up): the file kept and why; empty otherwise.
    QString lastStopNotice() const { return m_notice; }

    // Looks through the folder, off the GUI thread, for what a recording
    // left when the program was killed, keeps each part under a visible
    // name and says so once, in a window that waits for no answer.
    void recoverLeftovers();

signals:
    void recordingChanged(bool recording);
    // The recording stopped by itself; the part written is kept at `path`
    // (empty when nothing could be kept).
    void stoppedByItself(const QString &path, const QString &reason);
    // The leftovers found at start-up were kept under these names.
    void leftoversRecovered(const QStringList &kept, const QStringList &failed);
    // A stopped recording's file is finished (ok) or gone, with the reason.
    void finished(const QString &path, bool ok, const QString &reason);

private:
    struct MixEvent
    {
        enum class Kind { Play, Append, Stop } kind = Kind::Play;
        int lane = 0;
        qint64 frame = 0;
        AudioMix::Samples samples;
    };
    struct DecodeJob
    {
        int lane = 0;
        qint64 frame = 0;
        QString path; // empty: the lane falls silent
        SoundType type = SoundType::WaveAudio;
    };

    // What the finishing thread made of one recording.
    struct Outcome
    {
        bool ok = false;
        bool byItself = false; // it stopped on a failure
        bool kept = false;
        QString path;
        QString reason;
        QString cause; // the failure that stopped it
    };

    void tick();
    // Ends the recording; a failed one keeps what it wrote when `keepPart`.
    // The file is finished on the finishing thread.
    void finish(bool keepPart, bool byItself, const QString &cause);
    void finishLoop();
    void postToFinisher(std::function<std::optional<Outcome>()> job);
    // Tells, on the GUI thread, what the finishing thread made.
    void collectFinished();
    void tell(const Outcome &outcome);
    void stopOnFailure(const QString &why);
    void takeFrame(qint64 index);
    // Hands a frame or sound to the encoder, or keeps it until the encoder
    // has started on the finishing thread; false once the encoder failed.
    bool pushFrame(const QImage &frame, qint64 index);
    bool pushSound(std::span<const qint16> samples);
    // 0 while the encoder starts, 1 once started, 2 when it could not start.
    int encoderState();
    void pushAudioUntil(qint64 frame);
    void drainEvents();
    void decodeLoop();
    void post(MixEvent event);
    void listen(bool on);
    qint64 nowFrame() const;

    QWidget &m_board;
    mdlSndAPI &m_sound;
    std::function<QString()> m_route;
    QString m_folder;
    QString m_path;
    int m_scale = Scale;
    int m_fps = Fps;

    std::unique_ptr<StreamedFile> m_file;
    std::shared_ptr<MediaEncoder> m_encoder;
    // The encoder starts on the finishing thread (its first start loads
    // the plug-ins, tens of milliseconds); what comes meanwhile waits here.
    struct Starting
    {
        std::atomic<int> state = 0;
        QString reason; // written before state becomes 2
    };
    std::shared_ptr<Starting> m_starting;
    std::vector<std::pair<QImage, qint64>> m_pendingFrames;
    std::vector<qint16> m_pendingSound;
    QPointer<RecordingMark> m_mark;
    QPointer<QMessageBox> m_noticeBox;
    QPointer<QMessageBox> m_recoveredBox;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QImage m_last;
    qint64 m_nextIndex = 0;
    qint64 m_framesWritten = 0;
    qint64 m_heldFrames = 0;
    qint64 m_dropped = 0;
    qint64 m_audioDone = 0;
    bool m_broken = false;
    QString m_notice;
    AudioMix m_mix;
    std::vector<qint16> m_pcm;

    // Shared with the decoding thread and the speaking thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DecodeJob> m_jobs;
    std::vector<MixEvent> m_events;
    bool m_quit = false;
    std::thread m_worker;
    std::unique_ptr<SoundDecoder> m_decoder;
    struct Utterance
    {
        qint64 frame = 0;
        int rate = 0;
        qint64 samples = 0;
    };
    std::optional<Utterance> m_utterance;
    // The finishing thread: files are finished one after the other, in the
    // order they were stopped, so that numbered names follow that order.
    std::mutex m_finishMutex;
    std::condition_variable m_finishWake;
    std::deque<std::function<std::optional<Outcome>()>> m_toFinish;
    std::vector<Outcome> m_outcomes;
    int m_finishing = 0; // given and not yet done
    bool m_finishQuit = false;
    std::thread m_finisher;

    // Last, so that it is gone (its job finished) before anything it reports to.
    BackgroundQueue m_recovery;
};
