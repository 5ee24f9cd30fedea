#pragma once

#include "record/MediaEncoder.h"
#include "sound/GstHandles.h"

#include <atomic>

// The encoder on GStreamer: two app sources, one for the frames and one for
// the sound, into VP8 and Opus in WebM, or H.264 and AAC in MP4 (baseline, or High
// with the index first for video sites); chapters and a subtitle track go in
// by a copy after the encode.
class GstMediaEncoder : public MediaEncoder
{
public:
    GstMediaEncoder() = default;
    ~GstMediaEncoder() override;
    GstMediaEncoder(const GstMediaEncoder &) = delete;
    GstMediaEncoder &operator=(const GstMediaEncoder &) = delete;

    bool start(const Settings &settings, QString *reason) override;
    bool addFrame(const QImage &frame, qint64 index) override;
    bool addAudio(std::span<const qint16> samples) override;
    bool finish(QString *reason) override;
    bool setChapters(const QList<Chapter> &chapters) override;
    bool setSubtitles(const QList<Cue> &cues) override;
    qint64 droppedFrames() const override { return m_dropped; }
    QString failure() override;

    // Whether every element the container needs is installed.
    static bool canEncode(Container container);
    // The video encoder's threads for these settings.
    static int videoThreads(const Settings &settings);

private:
    QString busError();
    // Waits while the source holds a full queue; false once the pipeline failed.
    bool waitForRoom(GstElement *source);
    void stopPipeline();
    // Whether the output is a file, which the copy step can read back.
    bool writesFile() const;
    // Copies the finished file once more with its chapters in its header,
    // where the muxer writes them, and its subtitle track; false with the reason.
    bool remux(QString *reason);

    Settings m_settings;
    GstHandles::ElementPtr m_pipeline;
    GstElement *m_video = nullptr; // owned by the pipeline
    GstElement *m_audio = nullptr;
    GstHandles::BusPtr m_bus;
    quint64 m_audioSamples = 0; // per channel, pushed so far
    std::atomic<qint64> m_dropped = 0;
    bool m_failed = false;
    QString m_error; // the pipeline's own words for its failure
    bool m_finished = false;
    bool m_behind = false; // a live recording's encoder fell too far behind
    QString m_scratch; // where the muxer keeps the pictures until the index is written
    QList<Chapter> m_chapters;
    QList<Cue> m_subtitles;
};
