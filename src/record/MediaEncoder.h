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
    enum class Container { WebM, Mp4 };

    struct Settings
    {
        QString path; // where the muxer writes
        int width = 0;
        int height = 0;
        int fps = 30;
        Container container = Container::WebM;
        // A live recording never waits for the encoder: a frame that finds
        // it too far behind is dropped and counted instead.
        bool live = false;
    };

    // A chapter of the file, in frames of the video (end exclusive).
    struct Chapter
    {
        QString title;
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
    // Frames a live recording dropped because the encoder was behind.
    virtual qint64 droppedFrames() const = 0;
    // The pipeline's own words once it has failed (a full disk), else
    // empty; asks without waiting, so a live recording can stop at once.
    virtual QString failure() = 0;
};
