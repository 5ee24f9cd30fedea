/*
 * Reads the tables of a GTFS feed into a GtfsFeed, turning the ids that tie tables together into
 * indexes, and answers what name and reading a stop shows. load() runs one loader per table, in an
 * order that has an id's table read before the tables that look it up; the id maps and the trips
 * live for that call alone. Stop times are gathered per trip, then grouped into each route's
 * patterns, which are sorted and numbered. The first error ends the load and is returned with its
 * table, line and column. The name and reading methods work on the finished feed.
 */
#include "gtfs/GtfsFeed.h"

#include "platform/TextExcerpt.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

using Error = GtfsTable::Error;

// Lookups by the view of a field, without making a string for each one.
struct ViewHash
{
    using is_transparent = void;
    // A string_view hashes to the same value as a std::string of the same characters, so find()
    // can take a view. That overload needs both is_transparent here and std::equal_to<> in
    // IdIndex; without either, each lookup would have to build a string.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
using IdIndex = std::unordered_map<std::string, int, ViewHash, std::equal_to<>>;

// The result shares the bytes of the argument and must not outlive them; insert() therefore makes
// a std::string of it for the map's key.
std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

// An unknown id gives -1, which no stored index can be, since indexes are positions in a vector.
// Most callers turn -1 into an error; loadFareRules() stores it.
int lookup(const IdIndex &index, QByteArrayView id)
{
    const auto it = index.find(view(id));
    return it == index.end() ? -1 : it->second;
}

// Adds the id with its index; false when the id is there already.
bool insert(IdIndex &index, QByteArrayView id, int value)
{
    // emplace() leaves an entry that is there already as it was, so after a repeated id the map
    // still leads to the first row.
    return index.emplace(std::string(view(id)), value).second;
}

QString quotedValue(QByteArrayView bytes)
{
    return TextExcerpt::quoted(bytes);
}

std::optional<Error> fetch(
    const GtfsTableSource &source, const QString &name, bool required, GtfsTableStream &out)
{
    out = source(name);
    // Tested before found, so an optional table that the source failed to get is reported and not
    // taken for one the feed leaves out.
    if (!out.error.isEmpty())
        return Error {name, 0, QString(), out.error};
    if (!out.found && required)
        return Error {name, 0, QString(), QStringLiteral("必要な表がありません")};
    if (out.found && !out.read)
        return Error {name, 0, QString(), QStringLiteral("読み込めません")};
    return std::nullopt;
}

// A non-negative decimal integer of at most nine digits.
bool parseCount(QByteArrayView text, int &value)
{
    // Nine digits reach 999999999 at most, which fits an int, so the multiplication below cannot
    // overflow. An empty text is refused here because the loop would let it through as 0.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int number = 0;
    for (const char c : text) {
        // Signs, blanks and full-width digits are refused as well: "+5" and " 5" are not counts.
        // The caller's value stays untouched on failure.
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

bool isDigit(QChar c)
{
    // Names written in Japanese use full-width digits as often as ASCII ones, so both count: "1"
    // and "１".
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
}

// U+3000 is the full-width space that may stand between a name and its pole number.
bool isNameBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// One row of stop_times.txt, with the stop as an index into the feed's stops. The line is kept
// because a repeated stop_sequence shows up only after sorting, when the table is no longer being
// read.
struct StopTime
{
    int sequence = 0;
    int stop = -1;
    qsizetype line = 0;
};

// A trip as needed while loading: route is an index into the feed's routes, and direction stays -1
// when the feed gives none. groupPatterns() boils the trips down to patterns, and load() drops
// them at its end.
struct Trip
{
    int route = -1;
    int direction = -1;
    QString headsign;
    qsizetype line = 0;
    std::vector<StopTime> times;
};

// A pole number at the end of a reading, as withoutPoleNumber() drops it
// from a name: "みなみさいわいちょう１ばんのりば" → "みなみさいわいちょう".
// Empty when the reading does not end so.
QString readingWithoutPole(const QString &reading)
{
    // Readings are kana, so the suffix is spelled out in hiragana or katakana, unlike the kanji
    // forms that withoutPoleNumber() looks for.
    static const QString suffixes[] = {QStringLiteral("ばんのりば"), QStringLiteral("バンノリバ")};
    for (const QString &suffix : suffixes) {
        if (!reading.endsWith(suffix))
            continue;
        qsizetype end = reading.size() - suffix.size();
        const qsizetype digitsEnd = end;
        while (end > 0 && isDigit(reading.at(end - 1)))
            --end;
        // The suffix without a number is no pole number. The empty result tells boardReading()
        // that there is no reading for the shortened name, where withoutPoleNumber() would give
        // the whole name back.
        if (end == digitsEnd)
            return {};
        while (end > 0 && isNameBlank(reading.at(end - 1)))
            --end;
        // A reading that is nothing but a pole number, such as "１ばんのりば", leaves nothing to show
        // and gives an empty string.
        return end > 0 ? reading.left(end) : QString();
    }
    return {};
}

// Matches the whole tag in any letter case: "ja-hrkt" is taken, while plain "ja" is not, as its
// text need not be kana.
bool isKanaLanguage(QByteArrayView language)
{
    return QByteArrayView("ja-Hrkt").compare(language, Qt::CaseInsensitive) == 0;
}

// Sorts the patterns without a direction after those of 0 and 1; the plain value -1 would put them
// first.
int directionOrder(int direction)
{
    return direction < 0 ? 2 : direction;
}

// A parent_station chain that comes back to where it began would give
// its stops each other's names: the stop whose parent closes the circle
// is named, with the circle.
std::optional<GtfsTable::Error> parentCycle(const std::vector<GtfsFeed::Stop> &stops)
{
    // Unseen stops have not been walked, OnPath ones belong to the walk going on now, and Done
    // ones are on a chain known to end. Without Done, a stop shared by many chains would be walked
    // again for each of them.
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(stops.size(), Unseen);
    std::vector<int> path;
    for (size_t start = 0; start < stops.size(); ++start) {
        path.clear();
        int at = int(start);
        // Follows parents until the chain ends at -1 or meets a stop already walked. As a stop
        // leaves Unseen once, the whole search takes time in proportion to the number of stops.
        while (at >= 0 && state[size_t(at)] == Unseen) {
            state[size_t(at)] = OnPath;
            path.push_back(at);
            at = stops[size_t(at)].parent;
        }
        // Meeting a stop of this same walk means a circle; meeting a Done stop just means joining
        // an earlier chain.
        if (at >= 0 && state[size_t(at)] == OnPath) {
            // The walk may have started outside the circle, so the stops before the meeting point
            // are left out. For A → B → C → B the path is A, B, C and the walk stands at B again:
            // the message shows "B → C → B" and the error points to C's line. A stop that is its
            // own parent shows as "A → A".
            const auto begin = std::find(path.begin(), path.end(), at);
            QStringList ids;
            for (auto it = begin; it != path.end(); ++it)
                ids << TextExcerpt::cut(QString::fromUtf8(stops[size_t(*it)].id));
            ids << TextExcerpt::cut(QString::fromUtf8(stops[size_t(at)].id));
            const GtfsFeed::Stop &closing = stops[size_t(path.back())];
            return GtfsTable::Error {QStringLiteral("stops.txt"), closing.line,
                QStringLiteral("parent_station"),
                QStringLiteral("親駅が循環しています: %1").arg(ids.join(QStringLiteral(" → ")))};
        }
        // The walk ended without a circle, so its stops are settled before the next start; left
        // OnPath, they would make a later chain that joins them look like a circle.
        for (const int seen : path)
            state[size_t(seen)] = Done;
    }
    return std::nullopt;
}

} // namespace

// Drops a trailing pole number with its digits and the blanks before it: "中央駅 12番のりば" loses the
// suffix, then "12", then the space, and gives "中央駅". A name without such an ending comes back
// unchanged.
QString GtfsFeed::withoutPoleNumber(const QString &name)
{
    static const QString suffixes[]
        = {QStringLiteral("番のりば"), QStringLiteral("番乗り場"), QStringLiteral("番乗場")};
    for (const QString &suffix : suffixes) {
        if (!name.endsWith(suffix))
            continue;
        qsizetype end = name.size() - suffix.size();
        const qsizetype digitsEnd = end;
        while (end > 0 && isDigit(name.at(end - 1)))
            --end;
        if (end == digitsEnd)
            return name; // "番のりば" without a number is part of the name
        while (end > 0 && isNameBlank(name.at(end - 1)))
            --end;
        // A name that is just a pole number, such as "3番のりば", is kept whole, so that a stop with a
        // name does not end up with an empty one.
        return end > 0 ? name.left(end) : name;
    }
    return name;
}

// Picks the stop whose name stands for this one: the parent station when poles are not kept apart,
// else the stop itself. It goes up one level, not to the top of the chain. The index must be
// valid, as at() throws otherwise.
int GtfsFeed::boardNameStop(int stop, bool keepPoleNames) const
{
    const Stop &own = stops.at(static_cast<size_t>(stop));
    // A station without a name of its own cannot stand for its poles.
    if (!keepPoleNames && own.parent >= 0
        && !stops.at(static_cast<size_t>(own.parent)).name.isEmpty())
        return own.parent;
    return stop;
}

// The pole number is dropped from the stop's own name alone. When the parent's name is used, it is
// shown as the feed has it, even if it ends like a pole.
QString GtfsFeed::boardName(int stop, bool keepPoleNames) const
{
    const int source = boardNameStop(stop, keepPoleNames);
    const QString &name = stops.at(static_cast<size_t>(source)).name;
    return keepPoleNames || source != stop ? name : withoutPoleNumber(name);
}

GtfsFeed::Reading GtfsFeed::readingOf(const QString &text) const
{
    // A text without a translation gives a default Reading, which callers recognise by isEmpty().
    return textReadings.value(text);
}

// Finds the reading that belongs to the name boardName() shows. It takes the stop's own reading
// first, then one stored under the full name; if a pole number was dropped, it looks for a reading
// of the shorter name and last cuts the number off the reading it has.
GtfsFeed::Reading GtfsFeed::boardReading(int stop, bool keepPoleNames) const
{
    const int source = boardNameStop(stop, keepPoleNames);
    const QString &name = stops.at(static_cast<size_t>(source)).name;
    Reading own;
    // stopReadings has entries only after loadReadings() got as far as reading rows; for a feed
    // loaded without readings it is empty, and this test keeps the access in range.
    if (static_cast<size_t>(source) < stopReadings.size())
        own = stopReadings[static_cast<size_t>(source)];
    if (own.isEmpty())
        own = readingOf(name);
    const QString shown = boardName(stop, keepPoleNames);
    // Equal texts mean that nothing was dropped, which includes the case of a parent's name, so
    // the reading fits as it is.
    if (shown == name)
        return own;
    // The pole number was dropped: the shorter name may have a reading of
    // its own, else the stop's reading loses its pole number too.
    if (const Reading shorter = readingOf(shown); !shorter.isEmpty())
        return shorter;
    // The text becomes empty when the reading does not end in a pole number, since a reading of
    // the full name would not match the shorter one. The line still tells which row it came from.
    return Reading {readingWithoutPole(own.text), own.line};
}

// A plain search, because the id map of load() is gone by now. load() refuses repeated route ids,
// so there is one match at most; -1 means none.
int GtfsFeed::findRoute(QByteArrayView id) const
{
    for (size_t i = 0; i < routes.size(); ++i) {
        if (routes[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Makes a stream over bytes in memory that hands out at most pieceBytes per call, whatever size
// the reader asks for. With 10 bytes and pieces of 4, the calls give 4, 4, 2 and then 0 for the
// end.
GtfsTableStream GtfsTableStream::fromBytes(const QByteArray &bytes, qsizetype pieceBytes)
{
    GtfsTableStream stream;
    stream.found = true;
    // The lambda holds its own QByteArray and position, so the stream does not depend on the
    // caller's variable staying alive. It is mutable because pos moves on with each call.
    stream.read = [bytes, pieceBytes, pos = qsizetype(0)](char *data, qint64 size) mutable {
        const qsizetype count = std::min({qsizetype(size), pieceBytes, bytes.size() - pos});
        std::copy_n(bytes.constData() + pos, count, data);
        pos += count;
        return qint64(count);
    };
    return stream;
}

namespace {

// Reads translations.txt into the feed's readings.
std::optional<GtfsTable::Error> loadReadings(
    GtfsFeed &feed, const GtfsTableSource &source, const IdIndex &stopIds)
{
    using Reading = GtfsFeed::Reading;
    // Done without readTable(), because which columns are required depends on the header itself.
    GtfsTableStream stream;
    if (auto error = fetch(source, QStringLiteral("translations.txt"), false, stream))
        return error;
    if (!stream.found)
        return std::nullopt;
    GtfsTable table(QStringLiteral("translations.txt"), stream.read, stream.readError);
    // Opened with no required columns, as the version is not known before the header is read; the
    // check follows below.
    if (!table.open({}))
        return table.error();
    // GTFS-JP v1 keys a translation by the text itself (trans_id); v2, as
    // GTFS does, by table and field, and by the record's id or the value.
    const bool v1 = table.column("trans_id") >= 0;
    static const std::vector<const char *> v1Columns = {"trans_id", "lang", "translation"};
    static const std::vector<const char *> v2Columns
        = {"table_name", "field_name", "language", "translation"};
    const std::vector<const char *> &required = v1 ? v1Columns : v2Columns;
    for (const char *name : required) {
        if (table.column(name) < 0)
            return Error {QStringLiteral("translations.txt"), 0, QString::fromUtf8(name),
                QStringLiteral("必要な列がありません")};
    }
    const int language = table.column(v1 ? "lang" : "language");
    const int translation = table.column("translation");
    const int key = table.column("trans_id");
    const int tableName = table.column("table_name");
    const int fieldName = table.column("field_name");
    const int recordId = table.column("record_id");
    const int fieldValue = table.column("field_value");
    // One entry per stop, so that the indexes from stopIds can be used directly. It has to come
    // after loadStops() has filled feed.stops.
    feed.stopReadings.assign(feed.stops.size(), Reading {});
    while (table.next()) {
        if (!isKanaLanguage(table.field(language)))
            continue;
        const Reading reading {table.text(translation), table.line()};
        if (reading.isEmpty())
            continue;
        if (v1) {
            // A v1 row does not say which field its text comes from, so each kana reading is
            // stored by its text, and a lookup by name or headsign finds it the same way.
            feed.textReadings.insert(table.text(key), reading);
            continue;
        }
        const QByteArrayView tableValue = table.field(tableName);
        const QByteArrayView field = table.field(fieldName);
        const bool stopName = tableValue == "stops" && field == "stop_name";
        // Headsigns may be given for the trip or for a single stop time. Readings of other fields,
        // such as route names, are passed over.
        const bool headsign = (tableValue == "trips" && field == "trip_headsign")
            || (tableValue == "stop_times" && field == "stop_headsign");
        if (!stopName && !headsign)
            continue;
        // A row with field_value applies wherever that text is shown, so it goes in by text and
        // its record_id is not looked at.
        if (!table.field(fieldValue).isEmpty()) {
            feed.textReadings.insert(table.text(fieldValue), reading);
        } else if (stopName) {
            // By record_id, stop names alone are taken; a headsign keyed that way matches no
            // branch. A stop id that the feed does not have is skipped and not an error.
            const auto it = stopIds.find(view(table.field(recordId)));
            if (it != stopIds.end())
                feed.stopReadings[static_cast<size_t>(it->second)] = reading;
        }
    }
    // next() gives false at the end of the table and on a fault alike, so the error has to be
    // asked for after the loop.
    if (table.error())
        return table.error();
    return std::nullopt;
}

// Says whether a feed without the table is refused or read as if the table had no rows.
enum class Need { Required, Optional };

// Reads one table: `columns` looks the table's columns up once and gives back
// what reads each row; the first row that gives an error stops the reading.
// An optional table that is missing reads nothing.
template <class Columns>
std::optional<Error> readTable(const GtfsTableSource &source, const QString &name, Need need,
    std::initializer_list<const char *> required, Columns columns)
{
    // The stream has to stay alive as long as the table, which reads through its functions.
    GtfsTableStream stream;
    if (auto error = fetch(source, name, need == Need::Required, stream))
        return error;
    if (!stream.found)
        return std::nullopt;
    GtfsTable table(name, stream.read, stream.readError);
    if (!table.open(required))
        return table.error();
    // Called after open(), when the header is known, so columns can be looked up by name once and
    // not for each row. The returned function refers to the table, which outlives the loop.
    auto readRow = columns(table);
    while (table.next()) {
        if (auto error = readRow())
            return error;
    }
    // Empty after a complete reading; otherwise the fault that made next() stop early.
    return table.error();
}

// stops.txt; a stop's parent station is looked up once every stop is known.
std::optional<Error> loadStops(GtfsFeed &feed, const GtfsTableSource &source, IdIndex &stopIds)
{
    // A parent may be listed after its poles, so the id is put aside until the whole table is
    // read. The error is made in advance because the table, with its line and column, is gone by
    // the time the parent is looked up.
    struct ParentRef
    {
        int stop;
        QByteArray id;
        Error errorIfMissing;
    };
    std::vector<ParentRef> parents;
    auto &stops = feed.stops;
    auto error = readTable(source, QStringLiteral("stops.txt"), Need::Required,
        {"stop_id", "stop_name"}, [&](const GtfsTable &table) {
            const int id = table.column("stop_id");
            const int name = table.column("stop_name");
            const int zone = table.column("zone_id");
            const int parent = table.column("parent_station");
            return [&, id, name, zone, parent]() -> std::optional<Error> {
                const QByteArrayView stopId = table.field(id);
                if (stopId.isEmpty())
                    return table.errorAt(id, QStringLiteral("stop_id が空です"));
                // The position the stop is about to take. insert() and push_back() have to stay
                // paired, as other tables reach stops through this number.
                const int index = static_cast<int>(stops.size());
                if (!insert(stopIds, stopId, index))
                    return table.errorAt(id,
                        QStringLiteral("stop_id が重複しています: %1").arg(quotedValue(stopId)));
                // The parent starts as -1, for none, and is filled in below once all ids are
                // known.
                stops.push_back(GtfsFeed::Stop {stopId.toByteArray(), table.text(name),
                    table.field(zone).toByteArray(), -1, table.line()});
                if (!table.field(parent).isEmpty())
                    parents.push_back(ParentRef {index, table.field(parent).toByteArray(),
                        table.errorAt(parent,
                            QStringLiteral("stops.txt にない親駅です: %1")
                                .arg(quotedValue(table.field(parent))))});
                return std::nullopt;
            };
        });
    if (error)
        return error;
    for (const ParentRef &ref : parents) {
        const int parent = lookup(stopIds, ref.id);
        if (parent < 0)
            return ref.errorIfMissing;
        stops[static_cast<size_t>(ref.stop)].parent = parent;
    }
    // Runs last, when the parents are indexes, and refuses circles, so a walk up the parents of a
    // loaded feed comes to an end.
    return parentCycle(stops);
}

// The operators' names by agency_id, and the name of the only one when
// agency.txt names just one.
struct Agencies
{
    // A row without an agency_id is stored under the empty key, where a route that also leaves it
    // out finds it.
    std::unordered_map<std::string, QString> names;
    QString only;
};

// agency.txt names the operators; a feed without it still lists its routes.
std::optional<Error> loadAgencies(const GtfsTableSource &source, Agencies &agencies)
{
    return readTable(
        source, QStringLiteral("agency.txt"), Need::Optional, {}, [&](const GtfsTable &table) {
            const int id = table.column("agency_id");
            const int name = table.column("agency_name");
            return [&, id, name]() -> std::optional<Error> {
                // A repeated agency_id is not an error here: the later name replaces the earlier
                // one.
                agencies.names[std::string(view(table.field(id)))] = table.text(name);
                // Worked out anew at each row: after the first row it is that name, and a second,
                // different id makes it empty for good, since the map does not shrink. A route
                // that names no operator then gets no guess.
                agencies.only = agencies.names.size() == 1 ? table.text(name) : QString();
                return std::nullopt;
            };
        });
}

// Needs the agencies first, because each route stores its operator's name and not the id.
std::optional<Error> loadRoutes(
    GtfsFeed &feed, const GtfsTableSource &source, const Agencies &agencies, IdIndex &routeIds)
{
    return readTable(source, QStringLiteral("routes.txt"), Need::Required, {"route_id"},
        [&](const GtfsTable &table) {
            const int id = table.column("route_id");
            const int shortName = table.column("route_short_name");
            const int longName = table.column("route_long_name");
            const int agency = table.column("agency_id");
            const int network = table.column("network_id");
            return [&, id, shortName, longName, agency, network]() -> std::optional<Error> {
                const QByteArrayView routeId = table.field(id);
                if (!insert(routeIds, routeId, static_cast<int>(feed.routes.size())))
                    return table.errorAt(id,
                        QStringLiteral("route_id が重複しています: %1").arg(quotedValue(routeId)));
                // A feed of one operator may leave agency_id out.
                const QByteArrayView agencyId = table.field(agency);
                // An agency_id that agency.txt does not have leaves the operator's name empty and
                // does not stop the load; the lone operator stands in just where the field is
                // empty.
                const auto named = agencies.names.find(std::string(view(agencyId)));
                // The patterns start empty and are added by groupPatterns(). The network may still
                // be replaced by loadRouteNetworks().
                feed.routes.push_back(GtfsFeed::Route {routeId.toByteArray(), table.text(shortName),
                    table.text(longName),
                    named != agencies.names.end()
                        ? named->second
                        : (agencyId.isEmpty() ? agencies.only : QString()),
                    table.field(network).toByteArray(), {}});
                return std::nullopt;
            };
        });
}

// Fills trips and tripIds side by side, so that the index stored for a trip_id is its place in
// trips. Routes have to be loaded first.
std::optional<Error> loadTrips(const GtfsTableSource &source, const IdIndex &routeIds,
    IdIndex &tripIds, std::vector<Trip> &trips)
{
    return readTable(source, QStringLiteral("trips.txt"), Need::Required, {"route_id", "trip_id"},
        [&](const GtfsTable &table) {
            const int routeColumn = table.column("route_id");
            const int id = table.column("trip_id");
            const int directionColumn = table.column("direction_id");
            const int headsignColumn = table.column("trip_headsign");
            return [&, routeColumn, id, directionColumn, headsignColumn]() -> std::optional<Error> {
                Trip trip;
                trip.headsign = table.text(headsignColumn);
                trip.line = table.line();
                // Each trip that is kept has a valid route index, which loadStopTimes() and
                // groupPatterns() rely on.
                trip.route = lookup(routeIds, table.field(routeColumn));
                if (trip.route < 0)
                    return table.errorAt(routeColumn,
                        QStringLiteral("routes.txt にない路線です: %1")
                            .arg(quotedValue(table.field(routeColumn))));
                // An empty field is allowed and leaves the direction at -1; anything else but "0"
                // or "1" is an error.
                const QByteArrayView direction = table.field(directionColumn);
                if (direction == "0" || direction == "1")
                    trip.direction = direction == "1" ? 1 : 0;
                else if (!direction.isEmpty())
                    return table.errorAt(directionColumn,
                        QStringLiteral("0 か 1 ではありません: %1").arg(quotedValue(direction)));
                if (!insert(tripIds, table.field(id), static_cast<int>(trips.size())))
                    return table.errorAt(id,
                        QStringLiteral("trip_id が重複しています: %1")
                            .arg(quotedValue(table.field(id))));
                trips.push_back(std::move(trip));
                return std::nullopt;
            };
        });
}

// stop_times.txt; only the trips of keptRoute keep their stop times when
// allRoutes is false.
std::optional<Error> loadStopTimes(const GtfsTableSource &source, const IdIndex &stopIds,
    const IdIndex &tripIds, std::vector<Trip> &trips, bool allRoutes, int keptRoute)
{
    // Stop times come grouped by trip in nearly every feed.
    QByteArray lastTripId;
    // Remembers the trip of the row before, so a run of rows of one trip costs one lookup. The
    // order is not required: a trip that comes up again later is just looked up again.
    int lastTrip = -1;
    return readTable(source, QStringLiteral("stop_times.txt"), Need::Required,
        {"trip_id", "stop_id", "stop_sequence"}, [&](const GtfsTable &table) {
            const int tripColumn = table.column("trip_id");
            const int stopColumn = table.column("stop_id");
            const int sequenceColumn = table.column("stop_sequence");
            return [&, tripColumn, stopColumn, sequenceColumn]() -> std::optional<Error> {
                const QByteArrayView tripId = table.field(tripColumn);
                // The test for a negative index makes the first row look its trip up even if its
                // trip_id is empty and so equals the empty lastTripId.
                if (lastTrip < 0 || tripId != lastTripId) {
                    lastTrip = lookup(tripIds, tripId);
                    if (lastTrip < 0)
                        return table.errorAt(tripColumn,
                            QStringLiteral("trips.txt にない便です: %1").arg(quotedValue(tripId)));
                    lastTripId = tripId.toByteArray();
                }
                StopTime time;
                time.line = table.line();
                time.stop = lookup(stopIds, table.field(stopColumn));
                if (time.stop < 0)
                    return table.errorAt(stopColumn,
                        QStringLiteral("stops.txt にない停留所です: %1")
                            .arg(quotedValue(table.field(stopColumn))));
                // Checked before the route is, so a faulty row is reported even when it belongs to
                // a route whose stop times are not kept.
                if (!parseCount(table.field(sequenceColumn), time.sequence))
                    return table.errorAt(sequenceColumn,
                        QStringLiteral("0 以上の整数（9 桁まで）ではありません: %1")
                            .arg(quotedValue(table.field(sequenceColumn))));
                Trip &trip = trips[static_cast<size_t>(lastTrip)];
                // A keptRoute of -1 matches no trip, since loadTrips() lets none through without a
                // route. The saving is in memory: stop_times.txt is usually the largest table.
                if (allRoutes || trip.route == keptRoute)
                    trip.times.push_back(time);
                return std::nullopt;
            };
        });
}

// Trips that stop at the same stops in the same order in the same
// direction share a pattern; each trip's stop times are let go once counted.
std::optional<Error> groupPatterns(std::vector<GtfsFeed::Route> &routes, std::vector<Trip> &trips)
{
    using Pattern = GtfsFeed::Pattern;
    // One map per route, from direction and stop list to the pattern's place in route.patterns.
    // Two trips with the same stops but different directions make two patterns.
    std::vector<std::map<std::pair<int, std::vector<int>>, size_t>> patternIndex(routes.size());
    for (Trip &trip : trips) {
        // Covers trips without rows in stop_times.txt as well as those loadStopTimes() left empty;
        // they count for no pattern.
        if (trip.times.empty())
            continue;
        // Rows may come in any order, and the numbers may have gaps: 10, 20, 30 is as good as 1,
        // 2, 3. Sorting also brings equal numbers next to each other, which the check below needs.
        std::stable_sort(trip.times.begin(), trip.times.end(),
            [](const StopTime &a, const StopTime &b) { return a.sequence < b.sequence; });
        std::vector<int> sequence;
        sequence.reserve(trip.times.size());
        for (size_t i = 0; i < trip.times.size(); ++i) {
            if (i > 0 && trip.times[i].sequence == trip.times[i - 1].sequence) {
                // Points to whichever of the two rows stands later in the file, as the one that
                // repeats the number.
                const StopTime &later = std::max(trip.times[i], trip.times[i - 1],
                    [](const StopTime &a, const StopTime &b) { return a.line < b.line; });
                return Error {QStringLiteral("stop_times.txt"), later.line,
                    QStringLiteral("stop_sequence"),
                    QStringLiteral("同じ便に同じ stop_sequence が二つあります: %1")
                        .arg(later.sequence)};
            }
            sequence.push_back(trip.times[i].stop);
        }
        GtfsFeed::Route &route = routes[static_cast<size_t>(trip.route)];
        auto &index = patternIndex[static_cast<size_t>(trip.route)];
        // The size is the index the pattern will have if it is new; for a known key it is ignored
        // and the stored index comes back. Say two trips stop at 3, 5, 8 in direction 0 and a
        // third does so in direction 1: the first adds pattern 0, the second raises its trips to
        // 2, the third adds pattern 1.
        const auto [it, added]
            = index.try_emplace(std::make_pair(trip.direction, sequence), route.patterns.size());
        // The key holds a copy of the stop list, so the list itself can be moved into the pattern.
        // Trips and number start at 0; the trip is counted just below, and numberPatterns() sets
        // the number.
        if (added)
            route.patterns.push_back(Pattern {trip.direction, std::move(sequence), 0, 0, {}, 0});
        Pattern &pattern = route.patterns[it->second];
        ++pattern.trips;
        // The first trip of the pattern that has a headsign gives it, with its line; later trips
        // with another headsign do not change it.
        if (pattern.headsign.isEmpty() && !trip.headsign.isEmpty()) {
            pattern.headsign = trip.headsign;
            pattern.headsignLine = trip.line;
        }
        trip.times = {};
    }
    return std::nullopt;
}

// Orders each route's patterns by direction, the most travelled first, and
// numbers them from 1 within each direction.
void numberPatterns(std::vector<GtfsFeed::Route> &routes)
{
    using Pattern = GtfsFeed::Pattern;
    // Runs after groupPatterns() is done, because sorting changes the places its maps refer to.
    for (GtfsFeed::Route &route : routes) {
        // Stable: among patterns of as many trips, the one met first comes first.
        std::stable_sort(
            route.patterns.begin(), route.patterns.end(), [](const Pattern &a, const Pattern &b) {
                if (a.direction != b.direction)
                    return directionOrder(a.direction) < directionOrder(b.direction);
                // Ranks by trips within one direction. Patterns of 5 and 12 trips in direction 0
                // and one of 7 in direction 1 come out as 12, 5, 7 and are numbered 1, 2, 1.
                return a.trips > b.trips;
            });
        int number = 0;
        for (size_t i = 0; i < route.patterns.size(); ++i) {
            // The sort has put the patterns of a direction side by side, so a change from the one
            // before marks the start of a new count.
            if (i == 0 || route.patterns[i].direction != route.patterns[i - 1].direction)
                number = 0;
            route.patterns[i].number = ++number;
        }
    }
}

// Reads the fares v1 prices. Whether the table may be missing is decided by load(), which knows
// what the caller wants and whether the feed has Fares v2.
std::optional<Error> loadFares(
    GtfsFeed &feed, const GtfsTableSource &source, Need need, IdIndex &fareIds)
{
    return readTable(source, QStringLiteral("fare_attributes.txt"), need,
        {"fare_id", "price", "currency_type"}, [&](const GtfsTable &table) {
            const int id = table.column("fare_id");
            const int price = table.column("price");
            const int currency = table.column("currency_type");
            return [&, id, price, currency]() -> std::optional<Error> {
                // Set by a row and not by the table being there, so a table with nothing but a
                // header leaves it as it was.
                feed.hasFareAttributes = true;
                if (!insert(fareIds, table.field(id), static_cast<int>(feed.fares.size())))
                    return table.errorAt(id,
                        QStringLiteral("fare_id が重複しています: %1")
                            .arg(quotedValue(table.field(id))));
                // Price and currency are kept as the text of the file and are not checked here,
                // unlike the amounts of Fares v2; the line lets a later check name the row.
                feed.fares.push_back(
                    GtfsFeed::Fare {table.field(id).toByteArray(), table.field(price).toByteArray(),
                        table.field(currency).toByteArray(), table.line()});
                return std::nullopt;
            };
        });
}

std::optional<Error> loadFareRules(
    GtfsFeed &feed, const GtfsTableSource &source, const IdIndex &fareIds)
{
    return readTable(source, QStringLiteral("fare_rules.txt"), Need::Optional, {"fare_id"},
        [&](const GtfsTable &table) {
            const int id = table.column("fare_id");
            const int route = table.column("route_id");
            const int origin = table.column("origin_id");
            const int destination = table.column("destination_id");
            const int contains = table.column("contains_id");
            return [&, id, route, origin, destination, contains]() -> std::optional<Error> {
                // An unknown fare_id is not an error at this point: the rule is stored with index
                // -1 along with the id and the line. Users of fareRules have to test the index
                // before reaching into fares.
                feed.fareRules.push_back(GtfsFeed::FareRule {lookup(fareIds, table.field(id)),
                    table.field(id).toByteArray(), table.field(route).toByteArray(),
                    table.field(origin).toByteArray(), table.field(destination).toByteArray(),
                    table.field(contains).toByteArray(), table.line()});
                return std::nullopt;
            };
        });
}

// Looks for the words anywhere in the text and in any letter case, so "child" is also found in
// "Children".
bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char16_t *word) {
        return text.contains(QString::fromUtf16(word), Qt::CaseInsensitive);
    });
}

// Whose fares a category holds, by what its id, name and description say;
// the default category is an adult's whatever it is called.
GtfsFeed::Rider riderOf(const QString &words, bool isDefault)
{
    // Looked for first, so a child's word decides even where an adult's word or the default mark
    // is there too.
    if (containsAny(words, {u"child", u"kid", u"小児", u"こども", u"子供", u"子ども"}))
        return GtfsFeed::Rider::Child;
    if (isDefault || containsAny(words, {u"adult", u"大人", u"おとな"}))
        return GtfsFeed::Rider::Adult;
    // Neither a child's nor an adult's: noteUnmapped() reports fares of such a category, and
    // childCandidates() still offers it after the children's.
    return GtfsFeed::Rider::Other;
}

// rider_categories.txt, of GTFS-JP's child fares and of Fares v2 alike.
std::optional<Error> loadRiderCategories(
    GtfsFeed &feed, const GtfsTableSource &source, IdIndex &categoryIds)
{
    return readTable(source, QStringLiteral("rider_categories.txt"), Need::Optional,
        {"rider_category_id"}, [&](const GtfsTable &table) {
            const int id = table.column("rider_category_id");
            const int name = table.column("rider_category_name");
            const int description = table.column("rider_category_description");
            const int isDefault = table.column("is_default_fare_category");
            return [&, id, name, description, isDefault]() -> std::optional<Error> {
                const QByteArrayView categoryId = table.field(id);
                if (categoryId.isEmpty())
                    return table.errorAt(id, QStringLiteral("rider_category_id が空です"));
                if (!insert(categoryIds, categoryId, int(feed.riderCategories.size())))
                    return table.errorAt(id,
                        QStringLiteral("rider_category_id が重複しています: %1")
                            .arg(quotedValue(categoryId)));
                // What users see of the category: its name, or the description where there is no
                // name.
                const QString shown
                    = table.text(name).isEmpty() ? table.text(description) : table.text(name);
                // The id counts too, as a feed may say "child" there alone. The spaces keep the
                // end of one field and the start of the next from forming a word together.
                const QString words = QString::fromUtf8(categoryId) + u' ' + table.text(name)
                    + u' ' + table.text(description);
                feed.riderCategories.push_back(GtfsFeed::RiderCategory {categoryId.toByteArray(),
                    shown, riderOf(words, table.field(isDefault) == "1"), table.line()});
                return std::nullopt;
            };
        });
}

// fare_rider_categories.txt: another category's price of a fares v1 fare.
std::optional<Error> loadRiderPrices(GtfsFeed &feed, const GtfsTableSource &source,
    const IdIndex &fareIds, const IdIndex &categoryIds)
{
    // Needs the fares and the categories loaded, as both ids become indexes. An id found in
    // neither is an error here, so the indexes in riderPrices are valid.
    return readTable(source, QStringLiteral("fare_rider_categories.txt"), Need::Optional,
        {"fare_id", "rider_category_id", "price"}, [&](const GtfsTable &table) {
            const int fare = table.column("fare_id");
            const int category = table.column("rider_category_id");
            const int price = table.column("price");
            return [&, fare, category, price]() -> std::optional<Error> {
                const int fareIndex = lookup(fareIds, table.field(fare));
                if (fareIndex < 0)
                    return table.errorAt(fare,
                        QStringLiteral("fare_attributes.txt にない運賃です: %1")
                            .arg(quotedValue(table.field(fare))));
                const int categoryIndex = lookup(categoryIds, table.field(category));
                if (categoryIndex < 0)
                    return table.errorAt(category,
                        QStringLiteral("rider_categories.txt にない区分です: %1")
                            .arg(quotedValue(table.field(category))));
                if (table.field(price).isEmpty())
                    return table.errorAt(price, QStringLiteral("運賃がありません"));
                // The price stays text, as in fare_attributes.txt. Several rows for the same fare
                // and category are all kept.
                feed.riderPrices.push_back(GtfsFeed::RiderPrice {
                    fareIndex, categoryIndex, table.field(price).toByteArray(), table.line()});
                return std::nullopt;
            };
        });
}

std::optional<Error> loadFareMedia(
    GtfsFeed &feed, const GtfsTableSource &source, IdIndex &mediaIds)
{
    return readTable(source, QStringLiteral("fare_media.txt"), Need::Optional,
        {"fare_media_id", "fare_media_type"}, [&](const GtfsTable &table) {
            const int id = table.column("fare_media_id");
            const int name = table.column("fare_media_name");
            const int type = table.column("fare_media_type");
            return [&, id, name, type]() -> std::optional<Error> {
                int value = -1;
                // The upper limit matters beyond this table: noteUnmapped() uses the type as an
                // index into an array of five names.
                if (!parseCount(table.field(type), value) || value > 4)
                    return table.errorAt(type,
                        QStringLiteral("0 から 4 の整数ではありません: %1")
                            .arg(quotedValue(table.field(type))));
                if (!insert(mediaIds, table.field(id), int(feed.fareMedia.size())))
                    return table.errorAt(id,
                        QStringLiteral("fare_media_id が重複しています: %1")
                            .arg(quotedValue(table.field(id))));
                // No medium and a paper ticket are paid in cash on board; a
                // transit card is an IC card.
                const GtfsFeed::Media media = value <= 1 ? GtfsFeed::Media::Cash
                    : value == 2                         ? GtfsFeed::Media::Ic
                                                         : GtfsFeed::Media::Other;
                // Keeps the file's number next to the kind made from it, since types 3 and 4 both
                // become Other and are told apart by the number when reported.
                feed.fareMedia.push_back(GtfsFeed::FareMedia {
                    table.field(id).toByteArray(), table.text(name), value, media});
                return std::nullopt;
            };
        });
}

// A whole number of yen, 0 to 32767, such as "210" or "210.00".
std::optional<QString> wholeYen(QByteArrayView text, int &yen)
{
    // Splits at the first point: "210.00" gives "210" and "00" and is 210 yen. "210." passes with
    // an empty fraction, "210.5" fails on the 5, and ".50" fails because the whole part is empty.
    // The result is a message without a place, which the caller adds.
    const qsizetype point = text.indexOf('.');
    const QByteArrayView whole = point < 0 ? text : text.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : text.sliced(point + 1);
    int value = 0;
    if (!parseCount(whole, value)
        || !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; }))
        return QStringLiteral("0 以上の円の整数ではありません: %1").arg(quotedValue(text));
    // An amount of ten digits or more does not get here: parseCount() refuses it, and the first
    // message is given.
    if (value > 32767)
        return QStringLiteral("運賃データに入りません（32767 円まで）: %1").arg(quotedValue(text));
    yen = value;
    return std::nullopt;
}

// Needs the categories and media loaded first. A product keeps its amount as checked yen, so later
// code need not parse it.
std::optional<Error> loadFareProducts(GtfsFeed &feed, const GtfsTableSource &source,
    const IdIndex &categoryIds, const IdIndex &mediaIds)
{
    return readTable(source, QStringLiteral("fare_products.txt"), Need::Optional,
        {"fare_product_id", "amount", "currency"}, [&](const GtfsTable &table) {
            const int id = table.column("fare_product_id");
            const int category = table.column("rider_category_id");
            const int media = table.column("fare_media_id");
            const int amount = table.column("amount");
            const int currency = table.column("currency");
            return [&, id, category, media, amount, currency]() -> std::optional<Error> {
                // No test for repeated ids: the same fare_product_id may stand on several rows
                // that differ in category or medium, and each becomes a product of its own.
                GtfsFeed::FareProduct product;
                product.id = table.field(id).toByteArray();
                product.line = table.line();
                if (product.id.isEmpty())
                    return table.errorAt(id, QStringLiteral("fare_product_id が空です"));
                // An empty field means the row names no category, so the member keeps its initial
                // value and there is nothing to look up; the medium below is treated the same way.
                if (!table.field(category).isEmpty()) {
                    product.category = lookup(categoryIds, table.field(category));
                    if (product.category < 0)
                        return table.errorAt(category,
                            QStringLiteral("rider_categories.txt にない区分です: %1")
                                .arg(quotedValue(table.field(category))));
                }
                if (!table.field(media).isEmpty()) {
                    product.media = lookup(mediaIds, table.field(media));
                    if (product.media < 0)
                        return table.errorAt(media,
                            QStringLiteral("fare_media.txt にない媒体です: %1")
                                .arg(quotedValue(table.field(media))));
                }
                if (table.field(amount).isEmpty())
                    return table.errorAt(amount, QStringLiteral("運賃がありません"));
                if (auto fault = wholeYen(table.field(amount), product.yen))
                    return table.errorAt(amount, *fault);
                // The amount is stored as yen without conversion, so any other currency has to be
                // refused.
                if (QByteArrayView("JPY").compare(table.field(currency), Qt::CaseInsensitive) != 0)
                    return table.errorAt(currency,
                        QStringLiteral("JPY ではありません: %1")
                            .arg(quotedValue(table.field(currency))));
                feed.fareProducts.push_back(std::move(product));
                return std::nullopt;
            };
        });
}

// areas.txt, then stop_areas.txt: the areas each stop lies in.
std::optional<Error> loadAreas(GtfsFeed &feed, const GtfsTableSource &source,
    const IdIndex &stopIds, IdIndex &areaIds)
{
    // Reads the area ids before stop_areas.txt refers to them. Both tables are optional.
    auto error = readTable(source, QStringLiteral("areas.txt"), Need::Optional, {"area_id"},
        [&](const GtfsTable &table) {
            const int id = table.column("area_id");
            return [&, id]() -> std::optional<Error> {
                if (table.field(id).isEmpty())
                    return table.errorAt(id, QStringLiteral("area_id が空です"));
                if (!insert(areaIds, table.field(id), int(feed.areas.size())))
                    return table.errorAt(id,
                        QStringLiteral("area_id が重複しています: %1")
                            .arg(quotedValue(table.field(id))));
                feed.areas.push_back(table.field(id).toByteArray());
                return std::nullopt;
            };
        });
    if (error)
        return error;
    // Gives each stop a list, empty at first, even when the feed has no areas, so stopAreas can be
    // indexed by stop.
    feed.stopAreas.assign(feed.stops.size(), {});
    return readTable(source, QStringLiteral("stop_areas.txt"), Need::Optional,
        {"area_id", "stop_id"}, [&](const GtfsTable &table) {
            const int area = table.column("area_id");
            const int stop = table.column("stop_id");
            return [&, area, stop]() -> std::optional<Error> {
                const int areaIndex = lookup(areaIds, table.field(area));
                if (areaIndex < 0)
                    return table.errorAt(area,
                        QStringLiteral("areas.txt にない区域です: %1")
                            .arg(quotedValue(table.field(area))));
                const int stopIndex = lookup(stopIds, table.field(stop));
                if (stopIndex < 0)
                    return table.errorAt(stop,
                        QStringLiteral("stops.txt にない停留所です: %1")
                            .arg(quotedValue(table.field(stop))));
                // A stop may lie in several areas; they are kept in the order of the file.
                feed.stopAreas[size_t(stopIndex)].push_back(areaIndex);
                return std::nullopt;
            };
        });
}

std::optional<Error> loadFareLegRules(
    GtfsFeed &feed, const GtfsTableSource &source, const IdIndex &areaIds)
{
    // Used as a set: just the presence of an id counts, so the value is 0 throughout, and a
    // refused repeat from products sharing an id does no harm. Needs loadFareProducts() to have
    // run.
    IdIndex productIds;
    for (const GtfsFeed::FareProduct &product : feed.fareProducts)
        insert(productIds, product.id, 0);
    return readTable(source, QStringLiteral("fare_leg_rules.txt"), Need::Optional,
        {"fare_product_id"}, [&](const GtfsTable &table) {
            const int network = table.column("network_id");
            const int from = table.column("from_area_id");
            const int to = table.column("to_area_id");
            const int product = table.column("fare_product_id");
            return [&, network, from, to, product]() -> std::optional<Error> {
                GtfsFeed::FareLegRule rule;
                rule.network = table.field(network).toByteArray();
                rule.line = table.line();
                // Handles both ends of the leg alike: the pair holds the column and the member to
                // fill. An empty field leaves the member at its initial value, for a rule that
                // names no area at that end.
                for (const auto &[column, slot] : {std::pair {from, &rule.fromArea},
                         std::pair {to, &rule.toArea}}) {
                    if (table.field(column).isEmpty())
                        continue;
                    *slot = lookup(areaIds, table.field(column));
                    if (*slot < 0)
                        return table.errorAt(column,
                            QStringLiteral("areas.txt にない区域です: %1")
                                .arg(quotedValue(table.field(column))));
                }
                // Stored as the id and not as an index, because one id may stand for several
                // products, by category and medium.
                rule.product = table.field(product).toByteArray();
                if (lookup(productIds, rule.product) < 0)
                    return table.errorAt(product,
                        QStringLiteral("fare_products.txt にない運賃です: %1")
                            .arg(quotedValue(rule.product)));
                feed.fareLegRules.push_back(std::move(rule));
                return std::nullopt;
            };
        });
}

// route_networks.txt gives routes their network where routes.txt does not.
std::optional<Error> loadRouteNetworks(
    GtfsFeed &feed, const GtfsTableSource &source, const IdIndex &routeIds)
{
    return readTable(source, QStringLiteral("route_networks.txt"), Need::Optional,
        {"network_id", "route_id"}, [&](const GtfsTable &table) {
            const int network = table.column("network_id");
            const int route = table.column("route_id");
            return [&, network, route]() -> std::optional<Error> {
                const int index = lookup(routeIds, table.field(route));
                if (index < 0)
                    return table.errorAt(route,
                        QStringLiteral("routes.txt にない路線です: %1")
                            .arg(quotedValue(table.field(route))));
                // Replaces what loadRoutes() stored for the route. Among several rows for one
                // route, the last one stands.
                feed.routes[size_t(index)].network = table.field(network).toByteArray();
                return std::nullopt;
            };
        });
}

// Says, one line per kind, what the fares hold that no fare kind takes.
void noteUnmapped(GtfsFeed &feed)
{
    // Keyed by the text of the note, so fares with the same note are counted together and the
    // notes come out sorted.
    std::map<QString, int> counts;
    for (const GtfsFeed::FareProduct &product : feed.fareProducts) {
        if (product.media >= 0) {
            const GtfsFeed::FareMedia &media = feed.fareMedia[size_t(product.media)];
            if (media.media == GtfsFeed::Media::Other) {
                // Indexed by the medium's type. Only types 3 and 4 are of the kind Other, so the
                // first three entries just hold the places.
                static const char *const types[] = {"", "", "", "cEMV", "モバイルアプリ"};
                ++counts[QStringLiteral("媒体 %1（%2）の運賃")
                             .arg(quotedValue(media.id), QString::fromUtf8(types[media.type]))];
                // Counts the product once, under its medium, even when its category would be
                // reported as well.
                continue;
            }
        }
        if (product.category >= 0
            && feed.riderCategories[size_t(product.category)].rider == GtfsFeed::Rider::Other)
            ++counts[QStringLiteral("区分 %1 の運賃")
                         .arg(quotedValue(feed.riderCategories[size_t(product.category)].id))];
    }
    // Fares v1 prices share the key with the products above: 2 products and 3 prices of one such
    // category give one note of 5.
    for (const GtfsFeed::RiderPrice &price : feed.riderPrices) {
        if (feed.riderCategories[size_t(price.category)].rider == GtfsFeed::Rider::Other)
            ++counts[QStringLiteral("区分 %1 の運賃")
                         .arg(quotedValue(feed.riderCategories[size_t(price.category)].id))];
    }
    for (const auto &[what, count] : counts)
        feed.unmappedFares << QStringLiteral("%1 %2 件は運賃の種類にないため取り込みません")
                                  .arg(what)
                                  .arg(count);
}

} // namespace

// Lists the categories a user may choose as the child's, as indexes into riderCategories: those
// recognised as a child's come first, then the unclear ones, each group in file order. Adult
// categories are left out.
std::vector<int> GtfsFeed::childCandidates() const
{
    std::vector<int> out;
    for (const Rider wanted : {Rider::Child, Rider::Other}) {
        for (size_t i = 0; i < riderCategories.size(); ++i) {
            if (riderCategories[i].rider == wanted)
                out.push_back(int(i));
        }
    }
    return out;
}

// The first child category of the file, or -1 when none is recognised; an unclear category is not
// chosen on its own.
int GtfsFeed::defaultChildCategory() const
{
    for (size_t i = 0; i < riderCategories.size(); ++i) {
        if (riderCategories[i].rider == Rider::Child)
            return int(i);
    }
    return -1;
}

// Gives the category's index by its exact id, or -1. Ids are unique, as loadRiderCategories()
// refuses repeats.
int GtfsFeed::findRiderCategory(QByteArrayView id) const
{
    for (size_t i = 0; i < riderCategories.size(); ++i) {
        if (riderCategories[i].id == id)
            return int(i);
    }
    return -1;
}

// Starts from an empty feed, so nothing of an earlier load remains. After an error the feed holds
// what was read up to then and should not be used. With onlyRoute, the other routes are still
// listed but get no patterns.
std::optional<GtfsTable::Error> GtfsFeed::load(
    const GtfsTableSource &source, Tables tables, std::optional<QByteArray> onlyRoute)
{
    *this = GtfsFeed();
    IdIndex stopIds;
    if (auto error = loadStops(*this, source, stopIds))
        return error;
    Agencies agencies;
    if (auto error = loadAgencies(source, agencies))
        return error;
    IdIndex routeIds;
    if (auto error = loadRoutes(*this, source, agencies, routeIds))
        return error;
    // -1 also when the route is not there: then no trip keeps stop times.
    const int keptRoute = onlyRoute ? lookup(routeIds, *onlyRoute) : -1;
    IdIndex tripIds;
    std::vector<Trip> trips;
    if (auto error = loadTrips(source, routeIds, tripIds, trips))
        return error;
    // With onlyRoute set, allRoutes is false and keptRoute decides which trips keep their times.
    if (auto error = loadStopTimes(source, stopIds, tripIds, trips, !onlyRoute, keptRoute))
        return error;
    if (auto error = groupPatterns(routes, trips))
        return error;
    numberPatterns(routes);
    if (tables == Tables::Routes)
        return std::nullopt;

    // A feed of Fares v2 alone needs no fares v1.
    const bool anyFares = tables == Tables::RoutesAndAnyFares;
    // Asks just whether the table is there; loadFareProducts() gets a fresh stream of its own
    // later.
    const bool faresV2 = source(QStringLiteral("fare_products.txt")).found;
    IdIndex fareIds;
    // fare_attributes.txt is required in one case: the caller wants fares, has not settled for any
    // kind, and the feed has no fare_products.txt.
    if (auto error = loadFares(
            *this, source, anyFares || faresV2 ? Need::Optional : Need::Required, fareIds))
        return error;
    if (auto error = loadFareRules(*this, source, fareIds))
        return error;
    IdIndex categoryIds;
    // Comes before the rider prices and the fare products, which both look categories up.
    if (auto error = loadRiderCategories(*this, source, categoryIds))
        return error;
    if (auto error = loadRiderPrices(*this, source, fareIds, categoryIds))
        return error;
    IdIndex mediaIds;
    if (auto error = loadFareMedia(*this, source, mediaIds))
        return error;
    if (auto error = loadFareProducts(*this, source, categoryIds, mediaIds))
        return error;
    IdIndex areaIds;
    if (auto error = loadAreas(*this, source, stopIds, areaIds))
        return error;
    // Comes after the products and areas, since each rule is checked against both.
    if (auto error = loadFareLegRules(*this, source, areaIds))
        return error;
    if (auto error = loadRouteNetworks(*this, source, routeIds))
        return error;
    // Needs products, media, categories and rider prices complete, as it counts over all of them.
    noteUnmapped(*this);
    // Readings are loaded for this choice alone; with the others stopReadings stays empty, which
    // boardReading() allows for.
    if (tables == Tables::RoutesFaresAndReadings)
        return loadReadings(*this, source, stopIds);
    return std::nullopt;
}
