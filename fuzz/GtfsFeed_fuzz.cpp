// Feeds arbitrary bytes to the GTFS feed reader as one of its tables (the
// first byte picks which), the other tables being a small sound feed. What
// it accepts must give, for every pattern, records a fare data file holds.

#include "faredata/FareFile.h"
#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

std::map<QString, QByteArray> baseFeed()
{
    return {
        {QStringLiteral("stops.txt"),
            "stop_id,stop_name,zone_id,parent_station\nST,駅,,\nA,駅1番のりば,Z1,ST\n"
            "B,中町,Z2,\nC,終点,Z3,\n"},
        {QStringLiteral("routes.txt"), "route_id,route_short_name,route_long_name\nR1,1,本線\n"},
        {QStringLiteral("trips.txt"), "route_id,trip_id,direction_id\nR1,t1,0\nR1,t2,1\n"},
        {QStringLiteral("stop_times.txt"),
            "trip_id,stop_id,stop_sequence\nt1,A,1\nt1,B,2\nt1,C,3\nt2,C,1\nt2,A,2\n"},
        {QStringLiteral("fare_attributes.txt"),
            "fare_id,price,currency_type\nf1,180,JPY\nf2,250.0,JPY\n"},
        {QStringLiteral("fare_rules.txt"),
            "fare_id,route_id,origin_id,destination_id,contains_id\nf1,R1,Z1,Z2,\n"
            "f2,,Z1,,Z3\nf1,,,,\n"},
        {QStringLiteral("rider_categories.txt"),
            "rider_category_id,rider_category_name,is_default_fare_category\nad,大人,1\n"
            "ch,小児,0\nse,高齢者,0\n"},
        {QStringLiteral("fare_rider_categories.txt"),
            "fare_id,rider_category_id,price\nf1,ch,90\nf2,se,100\n"},
        {QStringLiteral("fare_media.txt"), "fare_media_id,fare_media_type\nic,2\nem,3\n"},
        {QStringLiteral("fare_products.txt"),
            "fare_product_id,rider_category_id,fare_media_id,amount,currency\n"
            "p,ad,ic,170,JPY\np,ch,ic,85,JPY\np,,em,160,JPY\nq,,,300,JPY\n"},
        {QStringLiteral("areas.txt"), "area_id\nA\nB\n"},
        {QStringLiteral("stop_areas.txt"), "area_id,stop_id\nA,ST\nB,C\n"},
        {QStringLiteral("fare_leg_rules.txt"),
            "leg_group_id,network_id,from_area_id,to_area_id,fare_product_id\ng,,A,B,q\ng,,,,p\n"},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::map<QString, QByteArray> tables = baseFeed();
    auto it = tables.begin();
    std::advance(it, data[0] % tables.size());
    it->second
        = QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    const GtfsTableSource source = [&tables](const QString &name) {
        const auto found = tables.find(name);
        // Small pieces, so that fields across the pieces' boundaries are fuzzed too.
        return found == tables.end() ? GtfsTableStream {}
                                     : GtfsTableStream::fromBytes(found->second, 7);
    };
    GtfsFeed feed;
    if (feed.load(source, GtfsFeed::Tables::RoutesAndFares))
        return 0;
    for (size_t r = 0; r < feed.routes.size(); ++r) {
        for (const GtfsFeed::Pattern &pattern : feed.routes[r].patterns) {
            if (pattern.stops.empty())
                std::abort();
            (void)feed.boardName(pattern.stops.front(), false);
            const GtfsFares::Result result = GtfsFares::build(feed, int(r), pattern, false);
            if (result.error)
                continue;
            if (result.records.size() != pattern.stops.size()
                || result.pairsWithoutFare > result.pairs)
                std::abort();
            // Names were checked against the file's limits, so writing cannot fail.
            if (!FareFile::write(result.records).ok())
                std::abort();
            for (const FareKinds::Kind kind : FareKinds::Extra) {
                const GtfsFares::Result other = GtfsFares::buildKind(
                    feed, int(r), pattern, false, kind, feed.defaultChildCategory());
                if (other.error)
                    continue;
                // A kind's file must have the cash file's stops to be used at all.
                if (other.records.size() != result.records.size()
                    || other.pairs != result.pairs || !FareFile::write(other.records).ok())
                    std::abort();
            }
            (void)GtfsFares::kindsOf(feed, int(r), feed.defaultChildCategory());
        }
    }
    return 0;
}
