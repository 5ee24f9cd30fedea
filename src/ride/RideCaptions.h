#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The words and places of a rendered ride, for the files published beside
// its video: subtitles of the announcements (WebVTT with their readings as
// ruby, SRT as plain text) and a chapter for each stop. Every time here is
// a frame of the video, so that a cue appears on the first frame that
// sounds its speech and leaves on the first frame that no longer does.
namespace RideCaptions {

// An announcement: its text as the announcement file writes it (readings
// marked ｜X《よみ》), sounding from frame begin up to, not including, end.
struct Speech
{
    QString text;
    qint64 begin = 0;
    qint64 end = 0;
    bool operator==(const Speech &) const = default;
};

// The board showing a stop from a frame on; the first is the starting stop.
struct Stop
{
    QString name;
    qint64 frame = 0;
    bool operator==(const Stop &) const = default;
};

struct Ride
{
    int fps = 30;
    qint64 frames = 0; // the video's length
    QList<Speech> speeches;
    QList<Stop> stops;
};

struct Chapter
{
    QString title;
    qint64 begin = 0; // frames
    qint64 end = 0;
    bool operator==(const Chapter &) const = default;
};

// What the sites that read a chapter list take as the shortest chapter.
constexpr qint64 ShortestChapterSeconds = 10;
// How long the stop named at a step stays, unless the next step comes first.
constexpr qint64 StopCueSeconds = 4;

// The first video frame at or after a sample frame of the sound (48 kHz),
// with frame i at i * 1000 / fps whole milliseconds as the renderer takes it.
qint64 frameAtSample(qint64 sample, int fps);
// A frame's time in whole milliseconds: a cue printed at it starts on that
// frame, never on the one before.
qint64 frameMs(qint64 frame, int fps);

// "hh:mm:ss.mmm" (WebVTT) or "hh:mm:ss,mmm" (SRT).
QString cueTime(qint64 ms, QChar decimal);

// Subtitles of the announcements; with stopCues, the stop's name as well
// from each step on (at the top of the picture in WebVTT).
QString webVtt(const Ride &ride, bool stopCues);
QString srt(const Ride &ride, bool stopCues);

// The announcements as SRT shows them: plain text, in order, each inside
// the video and of some length.
QList<Speech> plainSpeeches(const Ride &ride);

// A chapter for each stop the board shows, one ending where the next
// begins; a stop left in the frame it was reached has none.
QList<Chapter> chapters(const Ride &ride);
// The chapters as video sites take them: whole seconds, the first at 0,
// none shorter than the shortest they take (merged into the one before).
QList<Chapter> siteChapters(const Ride &ride);
// "0:00 中央駅前", a line a chapter of siteChapters (h:mm:ss past an hour).
QString chapterList(const Ride &ride);

// The file published beside a video: "ride.webm" with ".vtt" is "ride.vtt".
QString besideVideo(const QString &videoPath, const QString &suffix);

} // namespace RideCaptions
