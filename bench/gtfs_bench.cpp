// Importing one route of a feed of 1 000 stops, 10 000 stop times and
// 5 000 fare rules: reading every table, grouping the trips into patterns,
// working out the fares of one pattern and writing the fare data file.

#include <benchmark/benchmark.h>

#include "faredata/FareFile.h"
#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeed.h"

#include <map>

namespace {

constexpr int Routes = 10;
constexpr int StopsPerRoute = 100; // 10 routes x 100 stops = 1 000 stops
constexpr int TripsPerRoute = 10; // 10 x 10 x 100 = 10 000 stop times
// Must stay above the 4950 forward pairs of one route (100 x 99 / 2), or R0 loses fares and the
// benchmark stops with an error.
constexpr int FareRules = 5000;

// Every stop is a fare zone of its own, as operators that publish fares by
// origin and destination stop write it.
std::map<QString, QByteArray> generatedFeed()
{
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    QByteArray routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    QByteArray trips = "route_id,service_id,trip_id,direction_id\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (int r = 0; r < Routes; ++r) {
        const QByteArray route = "R" + QByteArray::number(r);
        routes += route + ",A,\"" + QByteArray::number(r) + "\",循環線" + QByteArray::number(r)
            + ",3\n";
        for (int s = 0; s < StopsPerRoute; ++s) {
            const QByteArray stop = QByteArray::number(r * StopsPerRoute + s);
            stops += "S" + stop + ",霧笛ヶ丘" + stop + "番のりば,35.0,139.0,Z" + stop + "\n";
        }
        for (int t = 0; t < TripsPerRoute; ++t) {
            const QByteArray trip = route + "_" + QByteArray::number(t);
            trips += route + ",平日," + trip + "," + QByteArray::number(t % 2) + "\n";
            for (int s = 0; s < StopsPerRoute; ++s) {
                // Odd trips run the route backwards, matching their direction_id of 1: for t = 1,
                // s = 0 takes stop 99 and s = 99 takes stop 0. The sequence number still counts up
                // from 1, so a route's ten trips hold just two stop orders.
                const int position = t % 2 ? StopsPerRoute - 1 - s : s;
                times += trip + ",07:00:00,07:00:00,S"
                    + QByteArray::number(r * StopsPerRoute + position) + ","
                    + QByteArray::number(s + 1) + "\n";
            }
        }
    }
    QByteArray attributes = "fare_id,price,currency_type,payment_method,transfers\n";
    // One fare for each price the rules below can name, F150 to F1000. Widening the price range
    // there means widening it here too.
    for (int yen = 150; yen <= 1000; yen += 10)
        attributes += "F" + QByteArray::number(yen) + "," + QByteArray::number(yen) + ",JPY,0,0\n";
    QByteArray rules = "fare_id,route_id,origin_id,destination_id\n";
    int written = 0;
    // Every pair of route R0 in direction 0, then rules of other routes.
    for (int k = 0; k < StopsPerRoute && written < FareRules; ++k) {
        for (int n = k + 1; n < StopsPerRoute && written < FareRules; ++n, ++written) {
            // Ten yen more for each stop travelled, held at 1000 from 85 stops on: one stop costs
            // 160, and 99 stops would be 1140 without the limit.
            const int yen = std::min(150 + 10 * (n - k), 1000);
            rules += "F" + QByteArray::number(yen) + ",R0,Z" + QByteArray::number(k) + ",Z"
                + QByteArray::number(n) + "\n";
        }
    }
    // Carries on from the same count, so it adds the 50 rules left after the 4950 pairs. They join
    // neighbouring zones of R1, from Z100 to Z101 up to Z149 to Z150, and are rows the import of
    // R0 has to pass over.
    for (int i = 0; written < FareRules; ++i, ++written) {
        rules += "F200,R1,Z" + QByteArray::number(StopsPerRoute + i % StopsPerRoute) + ",Z"
            + QByteArray::number(StopsPerRoute + (i + 1) % StopsPerRoute) + "\n";
    }
    return {
        {QStringLiteral("stops.txt"), stops},
        {QStringLiteral("routes.txt"), routes},
        {QStringLiteral("trips.txt"), trips},
        {QStringLiteral("stop_times.txt"), times},
        {QStringLiteral("fare_attributes.txt"), attributes},
        {QStringLiteral("fare_rules.txt"), rules},
    };
}

void BM_GtfsImportOneRoute(benchmark::State &state)
{
    // Built once, outside the timed loop, so generating the text is not measured. The source below
    // refers to this map and must not outlive it.
    const std::map<QString, QByteArray> tables = generatedFeed();
    const GtfsTableSource source = [&tables](const QString &name) {
        const auto it = tables.find(name);
        // A table the feed does not have, such as agency.txt, is answered with a default stream.
        return it == tables.end() ? GtfsTableStream {} : GtfsTableStream::fromBytes(it->second);
    };
    qint64 bytes = 0;
    for (const auto &[name, table] : tables)
        bytes += table.size();
    for (auto _ : state) {
        // A new feed in each iteration, so no iteration starts with tables an earlier one has
        // read.
        GtfsFeed feed;
        if (const auto error
            = feed.load(source, GtfsFeed::Tables::RoutesAndFares, QByteArray("R0"))) {
            state.SkipWithError(error->text().toStdString().c_str());
            return;
        }
        // R0 is the route whose forward pairs all have a rule. The index goes straight into
        // feed.routes, which relies on the generated feed containing that route.
        const int route = feed.findRoute("R0");
        const GtfsFares::Choice choice
            = GtfsFares::choosePattern(feed.routes[size_t(route)], -1, 0);
        const GtfsFares::Result fares = GtfsFares::build(feed, route, *choice.pattern, false);
        // A missing fare would make the import do less work and look faster, so a single pair
        // without one ends the run with an error instead of a figure.
        if (fares.error || fares.pairsWithoutFare != 0) {
            state.SkipWithError("the generated route did not import whole");
            return;
        }
        const FareFile::WriteResult written = FareFile::write(fares.records);
        benchmark::DoNotOptimize(written.bytes.constData());
    }
    // Counts the size of all six tables for each iteration, although only R0 is imported.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_GtfsImportOneRoute)->Unit(benchmark::kMillisecond);

} // namespace
