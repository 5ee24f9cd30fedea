/*
 * Writes the announcements for one stop pattern, both as entries and as the encoded bytes of the
 * file. The destination and its reading are settled first; then the stops are walked from the
 * second on, and each name gets its ruby before it is set into a sentence. Names and readings are
 * checked for Shift-JIS before they are joined, since afterwards their rows could no longer be
 * told. The first failure ends the work, and the result then carries the error with no entries and
 * no bytes.
 */
#include "gtfs/GtfsAnnouncements.h"

#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"

namespace {

using Error = GtfsTable::Error;

constexpr qint16 StopSound = 1;
constexpr qint16 TerminusSound = 2;

// A text of the feed on one line: a line break would end the announcement.
QString oneLine(QString text)
{
    // The pair goes first, so that CR LF becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Text that already holds a mark could not be told from the notation put around it.
bool holdsRubyMark(const QString &text)
{
    return text.contains(u'｜') || text.contains(u'《') || text.contains(u'》');
}

// A piece of the feed that must survive Shift-JIS, named by its place.
std::optional<Error> checkPiece(const QString &piece, const QString &table, qsizetype line,
    const QString &column, const QString &what)
{
    const QString lost = Cp932::lostCharacters(piece);
    if (lost.isEmpty())
        return std::nullopt;
    return Error {table, line, column,
        QStringLiteral("%1に Shift-JIS で表せない文字「%2」があります: %3")
            .arg(what, TextExcerpt::cut(lost), TextExcerpt::cut(piece))};
}

// 本社前行き gives 本社前. A name that is nothing but the suffix comes back whole, and destination tests
// for that case.
QString withoutGoing(const QString &name)
{
    for (const QString &suffix : {QStringLiteral("行き"), QStringLiteral("行")}) {
        if (name.size() > suffix.size() && name.endsWith(suffix))
            return name.chopped(suffix.size());
    }
    return name;
}

// Unlike withoutGoing, this gives an empty text when no suffix matches, because the part that
// reads the place is then unknown.
QString readingWithoutGoing(const QString &reading)
{
    for (const QString &suffix : {QStringLiteral("ゆき"), QStringLiteral("いき"),
             QStringLiteral("ユキ"), QStringLiteral("イキ")}) {
        if (reading.size() > suffix.size() && reading.endsWith(suffix))
            return reading.chopped(suffix.size());
    }
    return {};
}

} // namespace

QString GtfsAnnouncements::withRuby(const QString &base, const QString &reading)
{
    if (base.isEmpty() || reading.isEmpty() || reading == base || holdsRubyMark(base)
        || holdsRubyMark(reading))
        return base;
    return u'｜' + base + u'《' + reading + u'》';
}

QString GtfsAnnouncements::destination(const GtfsFeed &feed, const GtfsFeed::Pattern &pattern,
    bool keepPoleNames, GtfsFeed::Reading *reading)
{
    // The pattern must have at least one stop; build turns away patterns of fewer than two before
    // it calls.
    const int last = pattern.stops.back();
    const QString headsign = oneLine(pattern.headsign).trimmed();
    const QString lastName = feed.boardName(last, keepPoleNames);
    const QString place = withoutGoing(headsign);
    // "行き" alone names no place: the terminus says where the bus goes.
    if (headsign.isEmpty() || place == lastName || place == QStringLiteral("行き")
        || place == QStringLiteral("行")) {
        // The name shown is the stop's, so the reading must be the stop's too and not the
        // headsign's.
        if (reading)
            *reading = feed.boardReading(last, keepPoleNames);
        return lastName;
    }
    if (reading) {
        // A reading of the whole headsign reads its 行き too.
        GtfsFeed::Reading found = feed.readingOf(pattern.headsign);
        // For 本社前行き read as ほんしゃまえゆき, this leaves ほんしゃまえ, which fits the place without its 行き.
        if (!found.isEmpty() && place != headsign)
            found.text = readingWithoutGoing(found.text);
        if (found.isEmpty() && place != headsign)
            found = feed.readingOf(place);
        *reading = found;
    }
    return place;
}

QString GtfsAnnouncements::line(const TapeEntry &entry)
{
    QString text = entry.Text;
    // Quotes inside are doubled, as CSV has it: a"b becomes "a""b".
    if (text.contains(u',') || text.contains(u'"'))
        text = u'"' + text.replace(u'"', QLatin1String("\"\"")) + u'"';
    return QStringLiteral("%1,%2,%3").arg(text).arg(entry.StepFlag).arg(entry.SoundFlag);
}

GtfsAnnouncements::Result GtfsAnnouncements::build(
    const GtfsFeed &feed, const GtfsFeed::Pattern &pattern, bool keepPoleNames)
{
    Result result;
    const auto count = static_cast<qsizetype>(pattern.stops.size());
    if (count < 2) {
        result.error = Error {QString(), 0, QString(),
            QStringLiteral("停留所が %1 件しかなく、放送する「次の停留所」がありません")
                .arg(count)};
        return result;
    }

    // Each piece is checked where it comes from, so that the message names
    // the row of the feed to mend.
    const QString translations = QStringLiteral("translations.txt");
    const QString translation = QStringLiteral("translation");
    // Checks the name and its reading apart and joins them only when both pass; on an error, text
    // is left as it was.
    auto named = [&](int stop, QString &text) -> std::optional<Error> {
        const QString name = oneLine(feed.boardName(stop, keepPoleNames));
        const GtfsFeed::Reading reading = feed.boardReading(stop, keepPoleNames);
        const int source = feed.boardNameStop(stop, keepPoleNames);
        if (auto error = checkPiece(name, QStringLiteral("stops.txt"),
                feed.stops[static_cast<size_t>(source)].line, QStringLiteral("stop_name"),
                QStringLiteral("停留所名")))
            return error;
        if (auto error = checkPiece(
                reading.text, translations, reading.line, translation, QStringLiteral("読み")))
            return error;
        text = withRuby(name, oneLine(reading.text));
        return std::nullopt;
    };

    GtfsFeed::Reading placeReading;
    const QString place = destination(feed, pattern, keepPoleNames, &placeReading);
    if (auto error = checkPiece(place, QStringLiteral("trips.txt"), pattern.headsignLine,
            QStringLiteral("trip_headsign"), QStringLiteral("行先")))
        return Result {{}, {}, error};
    if (auto error = checkPiece(placeReading.text, translations, placeReading.line, translation,
            QStringLiteral("読み")))
        return Result {{}, {}, error};
    // destination has taken the 行き off the headsign, so the sentence puts it back once, and the
    // ruby covers the place alone.
    const QString going = QStringLiteral("このバスは、%1行きです。")
                              .arg(withRuby(place, oneLine(placeReading.text)));

    QString file;
    // Stop 0 is where the bus starts, so it is never announced as next. With two stops the loop
    // runs once, and k = 1 is both the first entry and the terminus: このバスは、…行きです。次は、終点、…です。
    for (qsizetype k = 1; k < count; ++k) {
        QString name;
        if (auto error = named(pattern.stops[static_cast<size_t>(k)], name))
            return Result {{}, {}, error};
        const bool terminus = k == count - 1;
        TapeEntry entry;
        entry.Text = (k == 1 ? going : QString())
            + (terminus ? QStringLiteral("次は、終点、%1です。") : QStringLiteral("次は、%1です。"))
                  .arg(name);
        entry.StepFlag = 1;
        entry.SoundFlag = terminus ? TerminusSound : StopSound;
        file += line(entry) + QLatin1String("\r\n");
        // The entry keeps its plain text; the quoting is in the file's line alone.
        result.entries.append(entry);
    }
    bool encoded = false;
    // A failure found here covers the whole file and can name no row, unlike the checks on the
    // pieces.
    result.bytes = Cp932::encode(file, &encoded);
    if (!encoded)
        return Result {{}, {},
            Error {QString(), 0, QString(),
                QStringLiteral("放送用データに Shift-JIS で表せない文字があります")}};
    return result;
}
