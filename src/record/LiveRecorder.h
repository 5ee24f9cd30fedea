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
    // Finishes the file so that it plays; false with the reason, and then
    // no part of it is left.
    bool stop(QString *reason);

    // The folder recordings go to; the user's videos folder unless set.
    QString folder() const;
    void setFolder(const QString &folder) { m_folder = folder; }
    // The file of the recording running, or of the last one.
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

    void tick();
    // Ends the recording; a failed one keeps what it wrote when `keepPart`.
    bool finish(bool keepPart, QString *reason);
    void stopOnFailure(const QString &why);
    void takeFrame(qint64 index);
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
    std::unique_ptr<MediaEncoder> m_encoder;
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
    // Last, so that it is gone (its job finished) before anything it reports to.
    BackgroundQueue m_recovery;
};
