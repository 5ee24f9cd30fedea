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
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
using IdIndex = std::unordered_map<std::string, int, ViewHash, std::equal_to<>>;

std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

int lookup(const IdIndex &index, QByteArrayView id)
{
    const auto it = index.find(view(id));
    return it == index.end() ? -1 : it->second;
}

// Adds the id with its index; false when the id is there already.
bool insert(IdIndex &index, QByteArrayView id, int value)
{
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
    if (text.isEmpty() || text.size() > 9)
        return false;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

bool isDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
}

bool isNameBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

struct StopTime
{
    int sequence = 0;
    int stop = -1;
    qsizetype line = 0;
};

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
    static const QString suffixes[] = {QStringLiteral("ばんのりば"), QStringLiteral("バンノリバ")};
    for (const QString &suffix : suffixes) {
        if (!reading.endsWith(suffix))
            continue;
        qsizetype end = reading.size() - suffix.size();
        const qsizetype digitsEnd = end;
        while (end > 0 && isDigit(reading.at(end - 1)))
            --end;
        if (end == digitsEnd)
            return {};
        while (end > 0 && isNameBlank(reading.at(end - 1)))
            --end;
        return end > 0 ? reading.left(end) : QString();
    }
    return {};
}

bool isKanaLanguage(QByteArrayView language)
{
    return QByteArrayView("ja-Hrkt").compare(language, Qt::CaseInsensitive) == 0;
}

int directionOrder(int direction)
{
    return direction < 0 ? 2 : direction;
}

// A parent_station chain that comes back to where it began would give
// its stops each other's names: the stop whose parent closes the circle
// is named, with the circle.
std::optional<GtfsTable::Error> parentCycle(const std::vector<GtfsFeed::Stop> &stops)
{
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(stops.size(), Unseen);
    std::vector<int> path;
    for (size_t start = 0; start < stops.size(); ++start) {
        path.clear();
        int at = int(start);
        while (at >= 0 && state[size_t(at)] == Unseen) {
            state[size_t(at)] = OnPath;
            path.push_back(at);
            at = stops[size_t(at)].parent;
        }
        if (at >= 0 && state[size_t(at)] == OnPath) {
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
        for (const int seen : path)
            state[size_t(seen)] = Done;
    }
    return std::nullopt;
}

} // namespace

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
        return end > 0 ? name.left(end) : name;
    }
    return name;
}

int GtfsFeed::boardNameStop(int stop, bool keepPoleNames) const
{
    const Stop &own = stops.at(static_cast<size_t>(stop));
    // A station without a name of its own cannot stand for its poles.
    if (!keepPoleNames && own.parent >= 0
        && !stops.at(static_cast<size_t>(own.parent)).name.isEmpty())
        return own.parent;
    return stop;
}

QString GtfsFeed::boardName(int stop, bool keepPoleNames) const
{
    const int source = boardNameStop(stop, keepPoleNames);
    const QString &name = stops.at(static_cast<size_t>(source)).name;
    return keepPoleNames || source != stop ? name : withoutPoleNumber(name);
}

GtfsFeed::Reading GtfsFeed::readingOf(const QString &text) const
{
    return textReadings.value(text);
}

GtfsFeed::Reading GtfsFeed::boardReading(int stop, bool keepPoleNames) const
{
    const int source = boardNameStop(stop, keepPoleNames);
    const QString &name = stops.at(static_cast<size_t>(source)).name;
    Reading own;
    if (static_cast<size_t>(source) < stopReadings.size())
        own = stopReadings[static_cast<size_t>(source)];
    if (own.isEmpty())
        own = readingOf(name);
    const QString shown = boardName(stop, keepPoleNames);
    if (shown == name)
        return own;
    // The pole number was dropped: the shorter name may have a reading of
    // its own, else the stop's reading loses its pole number too.
    if (const Reading shorter = readingOf(shown); !shorter.isEmpty())
        return shorter;
    return Reading {readingWithoutPole(own.text), own.line};
}

int GtfsFeed::findRoute(QByteArrayView id) const
{
    for (size_t i = 0; i < routes.size(); ++i) {
        if (routes[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

GtfsTableStream GtfsTableStream::fromBytes(const QByteArray &bytes, qsizetype pieceBytes)
{
    GtfsTableStream stream;
    stream.found = true;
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
    GtfsTableStream stream;
    if (auto error = fetch(source, QStringLiteral("translations.txt"), false, stream))
        return error;
    if (!stream.found)
        return std::nullopt;
    GtfsTable table(QStringLiteral("translations.txt"), stream.read, stream.readError);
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
    feed.stopReadings.assign(feed.stops.size(), Reading {});
    while (table.next()) {
        if (!isKanaLanguage(table.field(language)))
            continue;
        const Reading reading {table.text(translation), table.line()};
        if (reading.isEmpty())
            continue;
        if (v1) {
            feed.textReadings.insert(table.text(key), reading);
            continue;
        }
        const QByteArrayView tableValue = table.field(tableName);
        const QByteArrayView field = table.field(fieldName);
        const bool stopName = tableValue == "stops" && field == "stop_name";
        const bool headsign = (tableValue == "trips" && field == "trip_headsign")
            || (tableValue == "stop_times" && field == "stop_headsign");
        if (!stopName && !headsign)
            continue;
        if (!table.field(fieldValue).isEmpty()) {
            feed.textReadings.insert(table.text(fieldValue), reading);
        } else if (stopName) {
            const auto it = stopIds.find(view(table.field(recordId)));
            if (it != stopIds.end())
                feed.stopReadings[static_cast<size_t>(it->second)] = reading;
        }
    }
    if (table.error())
        return table.error();
    return std::nullopt;
}

enum class Need { Required, Optional };

// Reads one table: `columns` looks the table's columns up once and gives back
// what reads each row; the first row that gives an error stops the reading.
// An optional table that is missing reads nothing.
template <class Columns>
std::optional<Error> readTable(const GtfsTableSource &source, const QString &name, Need need,
    std::initializer_list<const char *> required, Columns columns)
{
    GtfsTableStream stream;
    if (auto error = fetch(source, name, need == Need::Required, stream))
        return error;
    if (!stream.found)
        return std::nullopt;
    GtfsTable table(name, stream.read, stream.readError);
    if (!table.open(required))
        return table.error();
    auto readRow = columns(table);
    while (table.next()) {
        if (auto error = readRow())
            return error;
    }
    return table.error();
}

// stops.txt; a stop's parent station is looked up once every stop is known.
std::optional<Error> loadStops(GtfsFeed &feed, const GtfsTableSource &source, IdIndex &stopIds)
{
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
                const int index = static_cast<int>(stops.size());
                if (!insert(stopIds, stopId, index))
                    return table.errorAt(id,
                        QStringLiteral("stop_id が重複しています: %1").arg(quotedValue(stopId)));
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
    return parentCycle(stops);
}

// The operators' names by agency_id, and the name of the only one when
// agency.txt names just one.
struct Agencies
{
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
                agencies.names[std::string(view(table.field(id)))] = table.text(name);
                agencies.only = agencies.names.size() == 1 ? table.text(name) : QString();
                return std::nullopt;
            };
        });
}

std::optional<Error> loadRoutes(
    GtfsFeed &feed, const GtfsTableSource &source, const Agencies &agencies, IdIndex &routeIds)
{
    return readTable(source, QStringLiteral("routes.txt"), Need::Required, {"route_id"},
        [&](const GtfsTable &table) {
            const int id = table.column("route_id");
            const int shortName = table.column("route_short_name");
            const int longName = table.column("route_long_name");
            const int agency = table.column("agency_id");
            return [&, id, shortName, longName, agency]() -> std::optional<Error> {
                const QByteArrayView routeId = table.field(id);
                if (!insert(routeIds, routeId, static_cast<int>(feed.routes.size())))
                    return table.errorAt(id,
                        QStringLiteral("route_id が重複しています: %1").arg(quotedValue(routeId)));
                // A feed of one operator may leave agency_id out.
                const QByteArrayView agencyId = table.field(agency);
                const auto named = agencies.names.find(std::string(view(agencyId)));
                feed.routes.push_back(GtfsFeed::Route {routeId.toByteArray(), table.text(shortName),
                    table.text(longName),
                    named != agencies.names.end()
                        ? named->second
                        : (agencyId.isEmpty() ? agencies.only : QString()),
                    {}});
                return std::nullopt;
            };
        });
}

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
                trip.route = lookup(routeIds, table.field(routeColumn));
                if (trip.route < 0)
                    return table.errorAt(routeColumn,
                        QStringLiteral("routes.txt にない路線です: %1")
                            .arg(quotedValue(table.field(routeColumn))));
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
    int lastTrip = -1;
    return readTable(source, QStringLiteral("stop_times.txt"), Need::Required,
        {"trip_id", "stop_id", "stop_sequence"}, [&](const GtfsTable &table) {
            const int tripColumn = table.column("trip_id");
            const int stopColumn = table.column("stop_id");
            const int sequenceColumn = table.column("stop_sequence");
            return [&, tripColumn, stopColumn, sequenceColumn]() -> std::optional<Error> {
                const QByteArrayView tripId = table.field(tripColumn);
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
                if (!parseCount(table.field(sequenceColumn), time.sequence))
                    return table.errorAt(sequenceColumn,
                        QStringLiteral("0 以上の整数（9 桁まで）ではありません: %1")
                            .arg(quotedValue(table.field(sequenceColumn))));
                Trip &trip = trips[static_cast<size_t>(lastTrip)];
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
    std::vector<std::map<std::pair<int, std::vector<int>>, size_t>> patternIndex(routes.size());
    for (Trip &trip : trips) {
        if (trip.times.empty())
            continue;
        std::stable_sort(trip.times.begin(), trip.times.end(),
            [](const StopTime &a, const StopTime &b) { return a.sequence < b.sequence; });
        std::vector<int> sequence;
        sequence.reserve(trip.times.size());
        for (size_t i = 0; i < trip.times.size(); ++i) {
            if (i > 0 && trip.times[i].sequence == trip.times[i - 1].sequence) {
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
        const auto [it, added]
            = index.try_emplace(std::make_pair(trip.direction, sequence), route.patterns.size());
        if (added)
            route.patterns.push_back(Pattern {trip.direction, std::move(sequence), 0, 0, {}, 0});
        Pattern &pattern = route.patterns[it->second];
        ++pattern.trips;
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
    for (GtfsFeed::Route &route : routes) {
        // Stable: among patterns of as many trips, the one met first comes first.
        std::stable_sort(
            route.patterns.begin(), route.patterns.end(), [](const Pattern &a, const Pattern &b) {
                if (a.direction != b.direction)
                    return directionOrder(a.direction) < directionOrder(b.direction);
                return a.trips > b.trips;
            });
        int number = 0;
        for (size_t i = 0; i < route.patterns.size(); ++i) {
            if (i == 0 || route.patterns[i].direction != route.patterns[i - 1].direction)
                number = 0;
            route.patterns[i].number = ++number;
        }
    }
}

std::optional<Error> loadFares(GtfsFeed &feed, const GtfsTableSource &source, IdIndex &fareIds)
{
    return readTable(source, QStringLiteral("fare_attributes.txt"), Need::Required,
        {"fare_id", "price", "currency_type"}, [&](const GtfsTable &table) {
            const int id = table.column("fare_id");
            const int price = table.column("price");
            const int currency = table.column("currency_type");
            return [&, id, price, currency]() -> std::optional<Error> {
                if (!insert(fareIds, table.field(id), static_cast<int>(feed.fares.size())))
                    return table.errorAt(id,
                        QStringLiteral("fare_id が重複しています: %1")
                            .arg(quotedValue(table.field(id))));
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
                feed.fareRules.push_back(GtfsFeed::FareRule {lookup(fareIds, table.field(id)),
                    table.field(id).toByteArray(), table.field(route).toByteArray(),
                    table.field(origin).toByteArray(), table.field(destination).toByteArray(),
                    table.field(contains).toByteArray(), table.line()});
                return std::nullopt;
            };
        });
}

} // namespace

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
    if (auto error = loadStopTimes(source, stopIds, tripIds, trips, !onlyRoute, keptRoute))
        return error;
    if (auto error = groupPatterns(routes, trips))
        return error;
    numberPatterns(routes);
    if (tables == Tables::Routes)
        return std::nullopt;

    IdIndex fareIds;
    if (auto error = loadFares(*this, source, fareIds))
        return error;
    if (auto error = loadFareRules(*this, source, fareIds))
        return error;
    if (tables == Tables::RoutesFaresAndReadings)
        return loadReadings(*this, source, stopIds);
    return std::nullopt;
}
