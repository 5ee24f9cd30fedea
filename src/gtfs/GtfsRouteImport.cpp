/*
 * Turns one stop pattern of a feed into bytes in memory and then puts those bytes on disk as one
 * set. prepare stops at the first error and keeps it in the result, so nothing has been written
 * when the feed turns out to be unusable. write takes that result with the paths from filesFor and
 * does not look at its error, so a caller has to check the error first. The functions keep no
 * state between calls: the folders, the numbers taken and the feed are passed in each time.
 */
#include "gtfs/GtfsRouteImport.h"

#include "faredata/FareFile.h"
#include "faredata/RouteFiles.h"
#include "faredata/RouteName.h"
#include "gtfs/GtfsAnnouncements.h"
#include "gtfs/GtfsFares.h"
#include "platform/WholeFile.h"
#include "platform/WholeFileSet.h"

#include <QFileInfo>

#include <algorithm>

namespace GtfsRouteImport {

namespace {

// A route number written in half- or full-width digits, without sign;
// -1 when the text is none.
int numberIn(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Nine digits give at most 999999999, which fits in an int, so the sum below cannot overflow.
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return -1;
    int value = 0;
    for (const QChar c : trimmed) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'０' && c <= u'９')
            digit = c.unicode() - u'０';
        if (digit < 0)
            return -1;
        // "０１２" runs through 0, 1 and 12, so leading zeros vanish and the name stands for route
        // 12.
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

int proposeNumber(const QString &shortName, const std::set<int> &taken)
{
    const int own = numberIn(shortName);
    // A name that is no number gives -1 and a name of "0" gives 0; both fail the lower bound and
    // go on to the search. With 1, 2 and 4 taken, the name "4" is refused and the search returns
    // 3.
    if (own >= 1 && own <= RouteFiles::MaxRouteNumber && !taken.contains(own))
        return own;
    for (int number = 1; number <= RouteFiles::MaxRouteNumber; ++number) {
        if (!taken.contains(number))
            return number;
    }
    return 0;
}

QString routeName(const GtfsFeed::Route &route, const GtfsFeed::Pattern &pattern)
{
    if (!route.longName.trimmed().isEmpty())
        return route.longName.trimmed();
    const QString headsign = pattern.headsign.trimmed();
    if (!route.shortName.trimmed().isEmpty() && !headsign.isEmpty())
        return route.shortName.trimmed() + u' ' + headsign;
    // Reached without a headsign or without a short name. A headsign alone is not used as a name,
    // so the result can be empty.
    return route.shortName.trimmed();
}

Files filesFor(const QString &fareFolder, const QString &tapeFolder, int number)
{
    const QString route = QString::number(number);
    return Files {RouteFiles::fareFileTarget(fareFolder, route).path,
        RouteFiles::tapeFileTarget(tapeFolder, route).path};
}

QStringList existingFiles(
    const QString &fareFolder, const QString &tapeFolder, int number, bool withTape)
{
    const QString route = QString::number(number);
    QStringList found;
    const RouteFiles::Target fare = RouteFiles::fareFileTarget(fareFolder, route);
    if (fare.exists)
        found << fare.path;
    for (const FareKinds::Kind kind : FareKinds::Extra) {
        // The path is derived from the fare file found above, so a kind file is looked for even
        // when the fare file itself is not there.
        if (const QString path = FareKinds::pathFor(fare.path, kind); QFileInfo::exists(path))
            found << path;
    }
    if (withTape) {
        if (const RouteFiles::Target tape = RouteFiles::tapeFileTarget(tapeFolder, route);
            tape.exists)
            found << tape.path;
    }
    return found;
}

Prepared prepare(const GtfsFeed &feed, int route, const GtfsFeed::Pattern &pattern,
    bool keepPoleNames, bool withTape, std::optional<int> childCategory)
{
    Prepared prepared;
    const GtfsFares::Result fares = GtfsFares::build(feed, route, pattern, keepPoleNames);
    if (fares.error) {
        prepared.error = fares.error;
        return prepared;
    }
    const FareFile::WriteResult written = FareFile::write(fares.records);
    if (!written.ok()) {
        // This error comes from encoding the records and not from a table of the feed, so table,
        // line and column stay unset.
        prepared.error = GtfsTable::Error {QString(), 0, QString(), written.error};
        return prepared;
    }
    prepared.fare = written.bytes;
    prepared.records = fares.records;
    // Only a missing value falls back to the feed's category; -1 is a value of its own and goes
    // through as "none".
    const int child = childCategory.value_or(feed.defaultChildCategory());
    for (const FareKinds::Kind kind : GtfsFares::kindsOf(feed, route, child)) {
        if (kind == FareKinds::Kind::Cash)
            continue;
        const GtfsFares::Result result
            = GtfsFares::buildKind(feed, route, pattern, keepPoleNames, kind, child);
        if (result.error) {
            prepared.error = result.error;
            return prepared;
        }
        // With 10 pairs and 10 without a fare the kind is left out; with 9 without a fare it is
        // kept and the 9 are reported. A pattern without pairs (0 and 0) is left out too. The cash
        // file has no such test and is made even when no pair has a fare.
        if (result.pairs == result.pairsWithoutFare)
            continue;
        const FareFile::WriteResult kindBytes = FareFile::write(result.records);
        if (!kindBytes.ok()) {
            prepared.error = GtfsTable::Error {QString(), 0, QString(), kindBytes.error};
            return prepared;
        }
        prepared.kinds.push_back(Prepared::Kind {kind, kindBytes.bytes, result.records,
            result.pairsWithoutFare,
            GtfsFares::overShownText(feed, pattern, result, keepPoleNames)});
    }
    prepared.unmapped = feed.unmappedFares;
    prepared.stops = static_cast<qsizetype>(fares.records.size());
    prepared.pairs = fares.pairs;
    prepared.pairsWithoutFare = fares.pairsWithoutFare;
    prepared.overShown = GtfsFares::overShownText(feed, pattern, fares, keepPoleNames);
    prepared.name = routeName(feed.routes.at(static_cast<size_t>(route)), pattern);
    if (withTape) {
        // Not const, so that the bytes can be moved out below instead of copied; the entries are
        // counted separately and are not affected by the move.
        GtfsAnnouncements::Result tape = GtfsAnnouncements::build(feed, pattern, keepPoleNames);
        if (tape.error) {
            prepared.error = tape.error;
            return prepared;
        }
        prepared.tape = std::move(tape.bytes);
        prepared.tapeEntries = tape.entries.size();
    }
    return prepared;
}

QString write(const Files &files, const Prepared &prepared, const WholeFileSet::Fault &fault)
{
    WholeFileSet set;
    set.add(files.fare, prepared.fare, WholeFile::PipeReader::DoNotWait);
    // When the name encodes to nothing, the old name file goes, or the new fares would stand under
    // the name of the route before.
    if (const QByteArray name = RouteName::encode(prepared.name); name.isEmpty())
        set.remove(RouteName::pathFor(files.fare));
    else
        set.add(RouteName::pathFor(files.fare), name, WholeFile::PipeReader::DoNotWait);
    // Empty bytes mean no announcements were asked for; the route's existing announcement file is
    // then neither replaced nor removed, unlike the kind files below.
    if (!prepared.tape.isEmpty())
        set.add(files.tape, prepared.tape, WholeFile::PipeReader::DoNotWait);
    // A kind this import does not give must not stay from the route before.
    for (const FareKinds::Kind kind : FareKinds::Extra) {
        const QString path = FareKinds::pathFor(files.fare, kind);
        const auto made = std::find_if(prepared.kinds.begin(), prepared.kinds.end(),
            [kind](const Prepared::Kind &k) { return k.kind == kind; });
        if (made != prepared.kinds.end())
            set.add(path, made->bytes, WholeFile::PipeReader::DoNotWait);
        else
            set.remove(path);
    }
    return failureText(set.commit(fault));
}

QString kindsText(const Prepared &prepared)
{
    // prepare leaves cash out of the kinds, so putting it in front here names it once.
    std::vector<FareKinds::Kind> kinds {FareKinds::Kind::Cash};
    for (const Prepared::Kind &kind : prepared.kinds)
        kinds.push_back(kind.kind);
    return GtfsFares::kindsText(kinds);
}

QString failureText(const WholeFileSet::Result &result)
{
    if (result.ok)
        return {};
    const QString failed
        = QStringLiteral("%1: 書き込めません: %2").arg(result.path, result.failure.reason);
    // Here putting the old contents back failed as well, so the text names the file left changed
    // and the place where its old contents are kept.
    if (!result.notRestored.isEmpty())
        return failed
            + QStringLiteral("。%1 を元に戻せませんでした（元の内容は %2 にあります）")
                  .arg(result.notRestored, result.keptAt);
    return failed + QStringLiteral("。どのファイルも元のままです");
}

} // namespace GtfsRouteImport
