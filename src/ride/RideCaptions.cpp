/*
 * Turns a ride's stops and speeches into WebVTT, SRT and chapter lists. Both subtitle formats and
 * plainSpeeches draw on cues, which cuts the times to the video, drops what is empty and sorts the
 * rest. chapters makes one span per stop, and siteChapters rounds and merges those for the text
 * list. Times stay in frames until a line is written, so rounding does not add up from cue to cue.
 */
#include "ride/RideCaptions.h"

#include "record/AudioMix.h"
#include "speech/RubyText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace RideCaptions {

namespace {

// Begin and end are frames, and the end is the first frame no longer covered. The text is kept in
// two forms because only WebVTT is given the ruby markup.
struct Cue
{
    qint64 begin = 0;
    qint64 end = 0;
    QString vtt; // the cue's text with its ruby
    QString plain;
    bool top = false; // a stop's name, kept clear of the announcements
};

// WebVTT reads these three characters as markup, and a bare "-->" in the text would look like a
// timing line. SRT gets the plain text unescaped.
QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// The text's lines without blank ones: a blank line would end the cue.
QStringList lines(const QString &text)
{
    // A run of breaks counts as one, so "\r\n" does not give an empty line between.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    QStringList out;
    for (const QString &line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// Copies the plain text up to each ruby, then the ruby with its reading, and last the remainder:
// 東京 read とうきょう becomes <ruby>東京<rt>とうきょう</rt></ruby>. The rubies must come in order and not
// overlap, or the length of the piece between them would be negative. Each piece is escaped on its
// own, so the tags themselves stay intact.
QString withRuby(const QString &line)
{
    const RubyText::Parsed parsed = RubyText::parse(line);
    QString out;
    qsizetype at = 0;
    for (const RubyText::Ruby &ruby : parsed.rubies) {
        out += escaped(QStringView(parsed.plain).sliced(at, ruby.begin - at));
        out += QLatin1String("<ruby>")
            + escaped(QStringView(parsed.plain).sliced(ruby.begin, ruby.length))
            + QLatin1String("<rt>") + escaped(ruby.reading) + QLatin1String("</rt></ruby>");
        at = ruby.begin + ruby.length;
    }
    out += escaped(QStringView(parsed.plain).sliced(at));
    return out;
}

// Ruby is parsed line by line after the split, so the line breaks put back are the only ones in
// the cue.
Cue cueOf(const QString &text, qint64 begin, qint64 end, bool top)
{
    Cue cue {begin, end, {}, {}, top};
    QStringList vtt, plain;
    for (const QString &line : lines(text)) {
        vtt.append(withRuby(line));
        plain.append(RubyText::plain(line));
    }
    cue.vtt = vtt.join(QLatin1Char('\n'));
    cue.plain = plain.join(QLatin1Char('\n'));
    return cue;
}

// The cues in the order they appear, each inside the video and of some length.
QList<Cue> cues(const Ride &ride, bool stopCues)
{
    QList<Cue> out;
    for (const Speech &s : ride.speeches)
        out.append(cueOf(s.text, s.begin, s.end, false));
    if (stopCues) {
        // The first stop is where the ride starts, not a step.
        for (qsizetype i = 1; i < ride.stops.size(); ++i) {
            // A stop's name stays for StopCueSeconds but gives way to the next stop, so two names
            // never share the top line.
            qint64 end = ride.stops[i].frame + StopCueSeconds * ride.fps;
            if (i + 1 < ride.stops.size())
                end = std::min(end, ride.stops[i + 1].frame);
            out.append(cueOf(ride.stops[i].name, ride.stops[i].frame, end, true));
        }
    }
    QList<Cue> kept;
    for (Cue &cue : out) {
        // In a video of 1000 frames a cue from 950 to 1010 ends at 1000, while one from 1005 to
        // 1050 shrinks to nothing and is dropped below.
        cue.begin = std::clamp<qint64>(cue.begin, 0, ride.frames);
        cue.end = std::clamp<qint64>(cue.end, 0, ride.frames);
        if (cue.end > cue.begin && !cue.plain.isEmpty())
            kept.append(std::move(cue));
    }
    // The sort is stable: when a speech and a stop's name begin on the same frame, the speech
    // stays first.
    std::stable_sort(kept.begin(), kept.end(),
        [](const Cue &a, const Cue &b) { return a.begin < b.begin; });
    return kept;
}

// A title must fit on one line of the chapter list, so the lines of a name are joined with spaces.
QString titleOf(const QString &name)
{
    return lines(RubyText::plain(name)).join(QLatin1Char(' '));
}

} // namespace

qint64 frameAtSample(qint64 sample, int fps)
{
    if (sample <= 0)
        return 0;
    // Frame i sounds sample (i * 1000 / fps) * 48: the first whole
    // millisecond at or after the sample, then the first frame at or after it.
    const qint64 perMs = AudioMix::Rate / 1000;
    // Both divisions round up. At 30 fps sample 1000 gives millisecond 21, then (630 + 999) / 1000
    // = frame 1, which starts at 33 ms; frame 0 would be too early.
    const qint64 ms = (sample + perMs - 1) / perMs;
    return (ms * fps + 999) / 1000;
}

// Rounds down, as the frame's sound does: at 30 fps frame 1 is at 33 ms and frame 30 at exactly
// 1000.
qint64 frameMs(qint64 frame, int fps)
{
    return frame * 1000 / fps;
}

// 3723004 ms becomes 01:02:03.004. The caller picks the mark before the milliseconds: a point for
// WebVTT, a comma for SRT.
QString cueTime(qint64 ms, QChar decimal)
{
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(decimal)
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString webVtt(const Ride &ride, bool stopCues)
{
    QString out = QStringLiteral("WEBVTT\n");
    for (const Cue &cue : cues(ride, stopCues)) {
        // The blank line in front separates a cue from the header or from the cue before. "line:0"
        // puts a stop's name at the top edge, away from the announcements at the bottom.
        out += QLatin1Char('\n') + cueTime(frameMs(cue.begin, ride.fps), QLatin1Char('.'))
            + QLatin1String(" --> ") + cueTime(frameMs(cue.end, ride.fps), QLatin1Char('.'))
            + (cue.top ? QLatin1String(" line:0") : QLatin1String()) + QLatin1Char('\n') + cue.vtt
            + QLatin1Char('\n');
    }
    return out;
}

QString srt(const Ride &ride, bool stopCues)
{
    QString out;
    int n = 0;
    for (const Cue &cue : cues(ride, stopCues)) {
        // The blank line goes only between cues, so the file does not begin with one. Numbers
        // count the cues kept, from 1 and without gaps.
        if (n > 0)
            out += QLatin1Char('\n');
        out += QString::number(++n) + QLatin1Char('\n')
            + cueTime(frameMs(cue.begin, ride.fps), QLatin1Char(',')) + QLatin1String(" --> ")
            + cueTime(frameMs(cue.end, ride.fps), QLatin1Char(',')) + QLatin1Char('\n')
            + cue.plain + QLatin1Char('\n');
    }
    return out;
}

QList<Speech> plainSpeeches(const Ride &ride)
{
    QList<Speech> out;
    for (const Cue &cue : cues(ride, false))
        out.append({cue.plain, cue.begin, cue.end});
    return out;
}

QList<Chapter> chapters(const Ride &ride)
{
    QList<Chapter> out;
    for (qsizetype i = 0; i < ride.stops.size(); ++i) {
        const qint64 begin = std::clamp<qint64>(ride.stops[i].frame, 0, ride.frames);
        const qint64 end = i + 1 < ride.stops.size()
            ? std::clamp<qint64>(ride.stops[i + 1].frame, 0, ride.frames)
            : ride.frames;
        // Of two stops entered at the same frame the earlier has no length and is left out, as is
        // a stop at or after the video's end.
        if (end > begin)
            out.append({titleOf(ride.stops[i].name), begin, end});
    }
    return out;
}

QList<Chapter> siteChapters(const Ride &ride)
{
    QList<Chapter> out;
    const qint64 shortest = ShortestChapterSeconds * ride.fps;
    for (Chapter c : chapters(ride)) {
        // The sites read whole seconds, and the list starts at 0:00.
        c.begin = out.isEmpty() ? 0 : c.begin / ride.fps * ride.fps;
        // A chapter that starts too soon after the one before is swallowed by it: the earlier
        // title stays and its end moves on.
        if (!out.isEmpty() && c.begin - out.last().begin < shortest) {
            out.last().end = c.end;
            continue;
        }
        // The rounding moved this beginning back, so the previous end must follow or the two would
        // overlap.
        if (!out.isEmpty())
            out.last().end = c.begin;
        out.append(c);
    }
    // The last chapter runs to the video's end, and is held to the same.
    if (out.size() > 1 && out.last().end - out.last().begin < shortest) {
        // The end is saved before the entry goes, so that its predecessor still reaches the
        // video's end. A single chapter is kept however short.
        const qint64 end = out.last().end;
        out.removeLast();
        out.last().end = end;
    }
    return out;
}

QString chapterList(const Ride &ride)
{
    // The whole list uses one form, chosen by the video's length: 75 seconds is 1:15 in a short
    // ride but 0:01:15 in one of an hour or more.
    const bool hours = ride.frames / ride.fps >= 3600;
    QString out;
    for (const Chapter &c : siteChapters(ride)) {
        const qint64 s = c.begin / ride.fps;
        const QString time = hours
            ? QStringLiteral("%1:%2:%3")
                  .arg(s / 3600)
                  .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(s % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
        out += time + QLatin1Char(' ') + c.title + QLatin1Char('\n');
    }
    return out;
}

QString besideVideo(const QString &videoPath, const QString &suffix)
{
    // "/x/ride.webm" with ".vtt" gives "/x/ride.vtt". The slash matters for "/a.b/ride", whose
    // only dot belongs to the folder: the name stays whole and becomes "/a.b/ride.vtt".
    const qsizetype slash = videoPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = videoPath.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name ("/x/.webm") is no extension of it.
    const bool extension = dot > slash + 1;
    return (extension ? videoPath.left(dot) : videoPath) + suffix;
}

} // namespace RideCaptions
