/*
 * Collects what a ride's captions need and writes them to files. seeStop is called with rising
 * frame numbers while the ride is rendered; once the number of frames is known, ride joins the
 * stops with the timeline's speeches. The result feeds the chapters and subtitles inside the video
 * as well as the files beside it, so they all share one set of times.
 */
#include "ride/RideCaptionFiles.h"

#include <algorithm>

void RideCaptionFiles::seeStop(qint64 frame, int stop, const QString &name)
{
    // Only a change of stop is recorded. m_lastStop begins at 0 and stops count from 1, so the
    // first call is always a change.
    if (stop == m_lastStop)
        return;
    m_lastStop = stop;
    // If stop 1 is first seen at frame 12 it is still entered at 0, leaving no gap before the
    // first chapter; stop 2 seen at frame 900 is entered at 900.
    m_stops.append({name, m_stops.isEmpty() ? 0 : frame});
}

RideCaptions::Ride RideCaptionFiles::ride(
    const QList<RideTimeline::Speech> &speeches, qint64 frames) const
{
    RideCaptions::Ride out;
    out.fps = m_fps;
    out.frames = frames;
    out.stops = m_stops;
    for (const RideTimeline::Speech &s : speeches) {
        // Speeches are timed in samples and become frames here. One that would sound past the last
        // frame ends with the video.
        out.speeches.append({s.text, RideCaptions::frameAtSample(s.begin, m_fps),
            std::min(frames, RideCaptions::frameAtSample(s.end, m_fps))});
    }
    return out;
}

// These are the unmerged chapters, so a short one that the .chapters.txt file joins to its
// neighbour is still present in the video.
QList<MediaEncoder::Chapter> RideCaptionFiles::chaptersFor(const RideCaptions::Ride &ride)
{
    QList<MediaEncoder::Chapter> out;
    for (const RideCaptions::Chapter &c : RideCaptions::chapters(ride))
        out.append({c.title, c.begin, c.end});
    return out;
}

QList<MediaEncoder::Cue> RideCaptionFiles::subtitlesFor(const RideCaptions::Ride &ride)
{
    QList<MediaEncoder::Cue> out;
    for (const RideCaptions::Speech &s : RideCaptions::plainSpeeches(ride))
        out.append({s.text, s.begin, s.end});
    return out;
}

RideCaptionFiles::Written RideCaptionFiles::write(const RideCaptions::Ride &ride,
    const QString &videoPath, Which which, const WholeFileSet::Fault &fault)
{
    Written out;
    WholeFileSet set;
    // Only queues a file and notes its path; nothing is written before the commit, which lets the
    // set succeed or fail as a whole.
    const auto add = [&](const char *suffix, const QString &text) {
        const QString path = RideCaptions::besideVideo(videoPath, QLatin1String(suffix));
        set.add(path, text.toUtf8(), WholeFile::PipeReader::DoNotWait);
        out.paths.append(path);
    };
    if (which.webVtt)
        add(".vtt", RideCaptions::webVtt(ride, which.stopCues));
    if (which.srt)
        add(".srt", RideCaptions::srt(ride, which.stopCues));
    if (which.chapters)
        add(".chapters.txt", RideCaptions::chapterList(ride));
    // Nothing was asked for, which is a success with no paths.
    if (out.paths.isEmpty())
        return out;
    const WholeFileSet::Result result = set.commit(fault);
    if (!result.ok) {
        out.ok = false;
        out.place = result.path;
        out.message = QStringLiteral("書き込めません (cannot write): %1").arg(result.failure.reason);
        // If an old file could not be put back, the message tells the user where its contents were
        // kept.
        if (!result.notRestored.isEmpty())
            out.message += QStringLiteral("。%1 の元の内容は %2 にあります (its old contents are in %2)")
                               .arg(result.notRestored, result.keptAt);
        // After a failure no file counts as written, so the caller must not see the queued paths.
        out.paths.clear();
    }
    return out;
}
