#pragma once

#include "faredata/FareDigits.h"

#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsTable.h"

#include <QString>

#include <optional>
#include <vector>

// Turns one stop pattern of a feed's route into the records of a fare data
// file: stop n is row n with ticket number n, and fare k of row n is the
// GTFS fares v1 fare from stop k to stop n (0 for k >= n).
class GtfsFares
{
public:
    struct Choice
    {
        const GtfsFeed::Pattern *pattern = nullptr;
        std::optional<GtfsTable::Error> error;
    };

    // The pattern a user asks for: direction 0 or 1, or -1 for the first
    // direction the route has of 0, 1 and none; number from 1 within that
    // direction, or 0 for the pattern with the most trips.
    static Choice choosePattern(const GtfsFeed::Route &route, int direction, int number);

    // The board's fare box has three digits: 1640 yen shows as "640".
    static constexpr int MaxShownYen = FareDigits::MaxShownYen;
    struct OverShown
    {
        int from = 0; // index into the pattern's stops
        int to = 0;
        int yen = 0;
    };

    struct Result
    {
        std::vector<FareRecord> records;
        qsizetype pairs = 0; // pairs of a boarding stop before an alighting stop
        qsizetype pairsWithoutFare = 0; // of those, pairs no fare applies to (fare 0)
        qsizetype pairsOverShown = 0; // pairs whose fare the board's three digits cannot show
        std::optional<OverShown> firstOverShown;
        std::optional<GtfsTable::Error> error;
    };

    // A feed loaded with its fares gives the records of the pattern of the
    // route (an index into feed.routes). A route that does not fit a fare
    // data file, or a fare that is no whole number of yen, is an error.
    static Result build(
        const GtfsFeed &feed, int route, const GtfsFeed::Pattern &pattern, bool keepPoleNames);

    // The records of one kind of fares. Cash comes from fares v1 (fare_attributes
    // and fare_rules) where the feed has them, else from Fares v2; a child's
    // cash from GTFS-JP's fare_rider_categories.txt prices of the same fares
    // where it gives them for childCategory, else from Fares v2; IC fares from
    // Fares v2: the product the leg rule between the stops' areas reaches, of
    // a transit card's medium (cash: no medium, none or a paper ticket) and the
    // adult's or the child's category. childCategory indexes riderCategories;
    // -1 gives no child's fares.
    static Result buildKind(const GtfsFeed &feed, int route, const GtfsFeed::Pattern &pattern,
        bool keepPoleNames, FareKinds::Kind kind, int childCategory);

    // The kinds the feed has fares of for the route, cash first.
    static std::vector<FareKinds::Kind> kindsOf(const GtfsFeed &feed, int route, int childCategory);
    // "現金・IC・小児".
    static QString kindsText(const std::vector<FareKinds::Kind> &kinds);

    // What to tell the user of fares the board cannot show whole, naming
    // the stops of the first such pair; empty when there are none.
    static QString overShownText(const GtfsFeed &feed, const GtfsFeed::Pattern &pattern,
        const Result &result, bool keepPoleNames);
};
