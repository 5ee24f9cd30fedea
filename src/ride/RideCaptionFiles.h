#pragma once

#include "platform/WholeFileSet.h"
#include "record/MediaEncoder.h"
#include "ride/RideCaptions.h"
#include "ride/RideTimeline.h"

#include <QList>
#include <QString>
#include <QStringList>

// The captions of a ride as it is rendered: which stop each frame shows,
// put together at the end with the speeches the timeline heard, and the
// files written from them beside the video.
class RideCaptionFiles
{
public:
    explicit RideCaptionFiles(int fps)
        : m_fps(fps)
    { }

    // A frame shows the board on stop (from 1) of that name; the first
    // stop shown is the ride's from its first frame on.
    void seeStop(qint64 frame, int stop, const QString &name);

    // The ride of frames frames, with the speeches in its frames.
    RideCaptions::Ride ride(const QList<RideTimeline::Speech> &speeches, qint64 frames) const;

    static QList<MediaEncoder::Chapter> chaptersFor(const RideCaptions::Ride &ride);
    // The subtitle track inside the video: the announcements as the SRT
    // beside it shows them.
    static QList<MediaEncoder::Cue> subtitlesFor(const RideCaptions::Ride &ride);

    struct Which
    {
        bool webVtt = false;
        bool srt = false;
        bool stopCues = false;
        bool chapters = false;
    };
    struct Written
    {
        bool ok = true;
        QString place; // the file that failed
        QString message;
        QStringList paths; // the files written
    };
    // Every file asked for, beside the video, all of them or none.
    static Written write(const RideCaptions::Ride &ride, const QString &videoPath, Which which,
        const WholeFileSet::Fault &fault = {});

private:
    int m_fps;
    int m_lastStop = 0;
    QList<RideCaptions::Stop> m_stops;
};
