#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <span>

// A video file being written: board frames at a fixed rate and the mixed
// sound (16-bit stereo at 48 kHz), both encoded on the encoder's own
// threads. The caller hands frames and sound in order; finish() ends both
// streams and returns once the file is complete.
class MediaEncoder
{
public:
    // Mp4 is the baseline profile every old player takes; Mp4Web is for
    // video sites: High profile, the index at the front so that it plays
    // while it downloads, and the sound at the rate those sites ask for.
    enum class Container { WebM, Mp4, Mp4Web };
    static constexpr bool isMp4(Container c) { return c != Container::WebM; }

    struct Settings
    {
        QString path; // where the muxer writes
        int width = 0;
        int height = 0;
        int fps = 30;
        Container container = Container::WebM;
        // A live recording never waits for the encoder: one that falls
        // seconds behind fails (failure() says so) rather than drop frames.
        bool live = false;
        // The video encoder's own threads; 0 lets the encoder choose, which
        // keeps them few: threads that wait for each other collapse the
        // speed once other work shares the cores.
        int threads = 0;
    };

    // A chapter of the file, in frames of the video (end exclusive).
    struct Chapter
    {
        QString title;
        qint64 begin = 0;
        qint64 end = 0;
    };

    // A subtitle of the file: plain text shown from frame begin up to, not
    // including, frame end.
    struct Cue
    {
        QString text;
        qint64 begin = 0;
        qint64 end = 0;
    };

    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    virtual ~MediaEncoder() = default;

    // Builds and starts the pipeline; false with the reason.
    virtual bool start(const Settings &settings, QString *reason) = 0;
    // Frame number index of the stream (its time is index / fps); the image
    // has the settings' size. False once the pipeline has failed.
    virtual bool addFrame(const QImage &frame, qint64 index) = 0;
    // Interleaved stereo samples that follow the previous ones without a gap.
    virtual bool addAudio(std::span<const qint16> samples) = 0;
    // Ends the streams and waits until the file is written; false with the
    // reason (the pipeline's own error, such as a full disk).
    virtual bool finish(QString *reason) = 0;
    // The file's chapters, given before finish(); false when its container
    // cannot hold them.
    virtual bool setChapters(const QList<Chapter> &chapters)
    {
        Q_UNUSED(chapters);
        return false;
    }
    // A subtitle track of these cues, in order, given before finish(); false
    // when the file cannot take one (a pipe, which cannot be read back).
    virtual bool setSubtitles(const QList<Cue> &cues)
    {
        Q_UNUSED(cues);
        return false;
    }
    // Frames a live recording dropped because the encoder was behind.
    virtual qint64 droppedFrames() const = 0;
    // The pipeline's own words once it has failed (a full disk), else
    // empty; asks without waiting, so a live recording can stop at once.
    virtual QString failure() = 0;
};
