/*
 * Checks how a GTFS feed held in memory becomes the rows of a fare table: which fare goes in which
 * slot, what a row is called, how large a route may be and where an error points. Most tests pass
 * a map of table names and CSV text to build(), which loads the feed, picks the default pattern
 * and builds the fares; they then read the records or the error. The pattern choice, the pole
 * number rule and the warning about fares over 999 yen are called directly.
 */
#include <gtest/gtest.h>

#include "GtfsFixture.h"

#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeed.h"

#include <QStringList>

#include <vector>

namespace {

using GtfsFixture::table;
using GtfsFixture::Tables;

// What build() hands back. When loading or choosing fails, result stays as constructed, without
// records, so error has to be looked at first.
struct Built
{
    GtfsFares::Result result;
    std::optional<GtfsTable::Error> error; // from loading, choosing or building
};

// Stops at the first step that fails, so a test sees that step's error and no later one. The feed
// is local and gone on return; a test that needs its stop names afterwards has to load its own.
Built build(const Tables &tables, const char *route = "R1", bool keepPoleNames = false)
{
    Built built;
    GtfsFeed feed;
    built.error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares);
    if (built.error)
        return built;
    const int index = feed.findRoute(route);
    if (index < 0) {
        // findRoute() gives -1 for an unknown id, which as size_t would index far outside routes.
        built.error = GtfsTable::Error {QString(), 0, QString(), QStringLiteral("no route")};
        return built;
    }
    // -1 leaves the direction open and 0 the pattern number, which asks for the default pattern.
    const GtfsFares::Choice choice = GtfsFares::choosePattern(feed.routes[size_t(index)], -1, 0);
    if (choice.error) {
        built.error = choice.error;
        return built;
    }
    built.result = GtfsFares::build(feed, index, *choice.pattern, keepPoleNames);
    built.error = built.result.error;
    return built;
}

// Takes the tables by value, so a base feed shared by several cases stays as it was. The new
// stops.txt must still hold the stop ids that stop_times.txt names, or the load fails.
Tables withStops(Tables tables, const QByteArray &stops)
{
    tables[QStringLiteral("stops.txt")] = stops;
    return tables;
}

Tables withFares(Tables tables, const QByteArray &attributes, const QByteArray &rules)
{
    tables[QStringLiteral("fare_attributes.txt")] = attributes;
    // Null and empty differ here: QByteArray() adds no fare_rules.txt, while an empty text that is
    // not null would be stored as a table.
    if (!rules.isNull())
        tables[QStringLiteral("fare_rules.txt")] = rules;
    return tables;
}

// Four stops of the line feed in zones A, B, C and D.
const QByteArray fourZones = table(
    {"stop_id,stop_name,zone_id", "S1,停留所1,A", "S2,停留所2,B", "S3,停留所3,C", "S4,停留所4,D"});

} // namespace

// A row belongs to the stop where the ride ends, a slot to the stop where it begins. In the first
// case row 4 is {250, 200, 180}: Z1 to Z4 costs 250, Z2 to Z4 200 and Z3 to Z4 180.
TEST(GtfsFares, FareKOfRowNIsTheRideFromStopKToStopN)
{
    struct Case
    {
        const char *what;
        Tables tables;
        std::vector<std::vector<int>> rows; // fares 1 ... n-1 of each row
        // A pair without a fare holds 0, the same as a free ride, and this count tells them apart:
        // the last two cases have equal rows but counts of 6 and 0.
        qsizetype pairsWithoutFare;
    };
    const Tables line = GtfsFixture::lineFeed(4);
    // The trip calls at S1 first and again last, so three stops give four rows. Rows follow the
    // places in the trip, not distinct stops: place 1 to place 4 is a ride from Z1 to Z1 and costs
    // 300.
    const Tables loop = [] {
        Tables tables = GtfsFixture::lineFeed(3);
        tables[QStringLiteral("stop_times.txt")]
            = table({"trip_id,stop_id,stop_sequence", "t1,S1,1", "t1,S2,2", "t1,S3,3", "t1,S1,4"});
        return tables;
    }();
    // The lowest fare among the matching rules wins, and an empty rule field matches anything.
    // With zones A, A, B and none, S1 to S3 costs 250 although "toAny" at 400 matches too, while
    // S3 to S4 matches nothing. The contains_id rows of "via" count together: A to B lacks C and
    // falls back to 400, A to C costs 300. A rule naming the route gets no preference: S1 to S4
    // costs 170 by a rule for every route, not the 210 given for R1.
    const Case cases[] = {
        {"fares from origin to destination",
            withFares(line,
                table({"fare_id,price,currency_type", "f180,180,JPY", "f200,200.00,JPY",
                    "f250,250,JPY"}),
                table(
                    {"fare_id,route_id,origin_id,destination_id", "f180,R1,Z1,Z2", "f200,R1,Z1,Z3",
                        "f250,R1,Z1,Z4", "f180,R1,Z2,Z3", "f200,R1,Z2,Z4", "f180,R1,Z3,Z4"})),
            {{}, {180}, {200, 180}, {250, 200, 180}}, 0},
        {"one flat fare for every pair of the route",
            withFares(line, table({"fare_id,price,currency_type", "flat,220,JPY"}),
                table({"fare_id,route_id", "flat,R1"})),
            {{}, {220}, {220, 220}, {220, 220, 220}}, 0},
        {"zone fares, a stop without a zone matching only rules for any zone",
            withFares(withStops(line,
                          table({"stop_id,stop_name,zone_id", "S1,停留所1,A", "S2,停留所2,A",
                              "S3,停留所3,B", "S4,停留所4,"})),
                table({"fare_id,price,currency_type", "in,170,JPY", "across,250,JPY",
                    "toAny,400,JPY"}),
                table({"fare_id,origin_id,destination_id", "in,A,A", "in,B,B", "across,A,B",
                    "toAny,A,"})),
            {{}, {170}, {250, 250}, {400, 400, 0}}, 1},
        {"a rule with only an origin and one with only a destination",
            withFares(withStops(line,
                          table({"stop_id,stop_name,zone_id", "S1,停留所1,A", "S2,停留所2,B",
                              "S3,停留所3,C", "S4,停留所4,B"})),
                table({"fare_id,price,currency_type", "fromA,300,JPY", "toC,500,JPY"}),
                table({"fare_id,origin_id,destination_id", "fromA,A,", "toC,,C"})),
            {{}, {300}, {300, 500}, {300, 0, 0}}, 2},
        {"contains: every listed zone must be passed, ends included",
            withFares(withStops(line, fourZones),
                table(
                    {"fare_id,price,currency_type", "base,400,JPY", "via,300,JPY", "never,10,JPY"}),
                table({"fare_id,route_id,origin_id,destination_id,contains_id", "base,,,,",
                    "via,R1,A,,B", "via,R1,A,,C", "never,,,,X"})),
            {{}, {400}, {300, 400}, {300, 400, 400}}, 0},
        {"cheaper fare wins; rules for this route beside rules for every route",
            withFares(line,
                table({"fare_id,price,currency_type", "f150,150,JPY", "f170,170,JPY",
                    "f100,100,JPY", "f210,210,JPY"}),
                table({"fare_id,route_id,origin_id,destination_id", "f170,,Z1,Z2", "f150,R1,Z1,Z2",
                    "f100,R2,Z1,Z3", "f210,,Z1,Z3", "f170,,Z1,Z4", "f210,R1,Z1,Z4", "f150,,Z2,Z4",
                    "f150,,Z3,Z4"})),
            {{}, {150}, {210, 0}, {170, 150, 150}}, 1},
        {"loop back to the first stop",
            withFares(loop,
                table({"fare_id,price,currency_type", "f180,180,JPY", "f200,200,JPY",
                    "f300,300,JPY"}),
                table({"fare_id,origin_id,destination_id", "f180,Z1,Z2", "f200,Z1,Z3", "f180,Z2,Z3",
                    "f300,Z1,Z1", "f200,Z2,Z1", "f180,Z3,Z1"})),
            {{}, {180}, {200, 180}, {300, 200, 180}}, 0},
        {"no rules and a single fare: that fare everywhere",
            withFares(line, table({"fare_id,price,currency_type", "one,230,jpy"}), QByteArray()),
            {{}, {230}, {230, 230}, {230, 230, 230}}, 0},
        {"rules that apply to no pair of this route",
            withFares(line, table({"fare_id,price,currency_type", "other,500,JPY"}),
                table({"fare_id,route_id,origin_id,destination_id", "other,R2,,", "other,,Z9,Z1"})),
            {{}, {0}, {0, 0}, {0, 0, 0}}, 6},
        {"a free ride is a fare, not a missing one",
            withFares(line, table({"fare_id,price,currency_type", "free,0,JPY"}),
                table({"fare_id,route_id", "free,R1"})),
            {{}, {0}, {0, 0}, {0, 0, 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Built built = build(c.tables);
        // ASSERT leaves the whole test, so later cases do not run after a failure here. The text
        // after << is evaluated on failure alone, when error does hold a value.
        ASSERT_FALSE(built.error) << built.error->text().toStdString();
        const auto &records = built.result.records;
        ASSERT_EQ(records.size(), c.rows.size());
        for (size_t n = 0; n < c.rows.size(); ++n) {
            SCOPED_TRACE(n + 1);
            EXPECT_EQ(records[n].ticketNo, qint16(n + 1));
            // Starts as 150 zeros, so comparing whole arrays also proves that the slots past the
            // last boarding stop stay 0.
            std::array<qint16, 150> expected {};
            for (size_t k = 0; k < c.rows[n].size(); ++k)
                expected[k] = qint16(c.rows[n][k]);
            EXPECT_EQ(records[n].fares, expected);
        }
        // Counts rides with and without a fare: four stops give 4 * 3 / 2 = 6.
        EXPECT_EQ(built.result.pairs, qsizetype(c.rows.size() * (c.rows.size() - 1) / 2));
        EXPECT_EQ(built.result.pairsWithoutFare, c.pairsWithoutFare);
    }
}

// S1 takes the name of its parent station, while S2 and S3 have no parent and lose the number with
// the word after it. ST stands in stops.txt but not in the trip, so it gets no row.
TEST(GtfsFares, RowNamesComeFromParentStationsOrLoseThePoleNumber)
{
    const Tables tables
        = withFares(withStops(GtfsFixture::lineFeed(4),
                        table({"stop_id,stop_name,parent_station,location_type", "ST,中央駅,,1",
                            "S1,中央駅 ３番のりば,ST,0", "S2,南幸町１番のりば,,0",
                            "S3,北口2番乗場,,0", "S4,一番のりば,,0"})),
            table({"fare_id,price,currency_type", "f,200,JPY"}), QByteArray());
    const Built stripped = build(tables);
    ASSERT_FALSE(stripped.error) << stripped.error->text().toStdString();
    QStringList names;
    for (const FareRecord &record : stripped.result.records)
        names << record.name;
    EXPECT_EQ(names,
        QStringList({QStringLiteral("中央駅"), QStringLiteral("南幸町"), QStringLiteral("北口"),
            QStringLiteral("一番のりば")}));

    // With pole names kept, the rows take stop_name as written, and S1 its own name rather than
    // its station's.
    const Built kept = build(tables, "R1", true);
    ASSERT_FALSE(kept.error);
    names.clear();
    for (const FareRecord &record : kept.result.records)
        names << record.name;
    EXPECT_EQ(names,
        QStringList({QStringLiteral("中央駅 ３番のりば"), QStringLiteral("南幸町１番のりば"),
            QStringLiteral("北口2番乗場"), QStringLiteral("一番のりば")}));
}

// The number may be in ASCII or full-width digits, and のりば, 乗り場 or 乗場 must follow it at the very
// end of the name. A name that would be cut to nothing stays whole.
TEST(GtfsFares, PoleNumberRule)
{
    struct Case
    {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"南幸町１番のりば", "南幸町"},
        {"南幸町12番乗り場", "南幸町"},
        {"南幸町０３番乗場", "南幸町"},
        {"南幸町　1番のりば", "南幸町"}, // the blank before the number goes too
        {"南幸町番のりば", "南幸町番のりば"}, // no number
        {"南幸町1番のりば前", "南幸町1番のりば前"}, // not at the end
        {"南幸町1番線", "南幸町1番線"},
        {"1番のりば", "1番のりば"}, // nothing would be left
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            GtfsFeed::withoutPoleNumber(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
}

// Meets two limits at once, the longest row and the highest price; ErrorsNameTheirPlace goes one
// step beyond each, with 152 stops and a price of 32768.
TEST(GtfsFares, RoutesThatFitTheFareFileUpToItsLimits)
{
    // 151 stops: row 151 has 150 boarding stops, the most a row holds.
    Tables tables = withFares(GtfsFixture::lineFeed(151),
        table({"fare_id,price,currency_type", "f,32767,JPY"}), QByteArray());
    const Built built = build(tables);
    ASSERT_FALSE(built.error) << built.error->text().toStdString();
    ASSERT_EQ(built.result.records.size(), 151u);
    EXPECT_EQ(built.result.records[150].ticketNo, 151);
    // Slot 149 is the ride from stop 150, and 32767 is the largest value a qint16 holds, so
    // neither may be cut off or wrap.
    EXPECT_EQ(built.result.records[150].fares[149], 32767);
    // Row 150 has 149 boarding stops, in slots 0 to 148, so its last slot stays 0.
    EXPECT_EQ(built.result.records[149].fares[149], 0);
}

TEST(GtfsFares, ErrorsNameTheirPlace)
{
    const QByteArray oneFare = table({"fare_id,price,currency_type", "f,200,JPY"});
    auto withPrice = [](const char *price, const char *currency) {
        return withFares(GtfsFixture::lineFeed(3),
            "fare_id,price,currency_type\nok,200,JPY\nf," + QByteArray(price) + ","
                + QByteArray(currency) + "\n",
            table({"fare_id,route_id", "ok,R1", "f,R1"}));
    };
    struct Case
    {
        const char *what;
        Tables tables;
        QString table;
        qsizetype line;
        QString column;
        const char *messagePart;
    };
    // 302 stops are too many for a row as well, yet the message must name 301; 152 stops pass that
    // limit and break the 150 fares of a row. "2e2" would be 200 to a floating-point parser and is
    // refused all the same. The rule for "nope" has no route, so it applies to R1 too. With two
    // fares and no rules nothing says which one applies, so the error names fare_rules.txt and the
    // number of fares.
    const Case cases[] = {
        {"302 stops", withFares(GtfsFixture::lineFeed(302), oneFare, QByteArray()), QString(), 0,
            QString(), "301"},
        {"152 stops: row 152 would need 151 fares",
            withFares(GtfsFixture::lineFeed(152), oneFare, QByteArray()), QString(), 0, QString(),
            "150"},
        {"price with a fraction of a yen", withPrice("210.5", "JPY"),
            QStringLiteral("fare_attributes.txt"), 3, QStringLiteral("price"), "210.5"},
        {"negative price", withPrice("-10", "JPY"), QStringLiteral("fare_attributes.txt"), 3,
            QStringLiteral("price"), "-10"},
        {"price in another notation", withPrice("2e2", "JPY"),
            QStringLiteral("fare_attributes.txt"), 3, QStringLiteral("price"), "2e2"},
        {"price beyond a fare data file", withPrice("32768", "JPY"),
            QStringLiteral("fare_attributes.txt"), 3, QStringLiteral("price"), "32767"},
        {"currency other than yen", withPrice("2", "USD"), QStringLiteral("fare_attributes.txt"), 3,
            QStringLiteral("currency_type"), "USD"},
        {"rule naming no fare",
            withFares(
                GtfsFixture::lineFeed(3), oneFare, table({"fare_id,route_id", "f,R1", "nope,"})),
            QStringLiteral("fare_rules.txt"), 3, QStringLiteral("fare_id"), "nope"},
        {"several fares and no rules",
            withFares(GtfsFixture::lineFeed(3),
                table({"fare_id,price,currency_type", "a,200,JPY", "b,300,JPY"}), QByteArray()),
            QStringLiteral("fare_rules.txt"), 0, QString(), "2"},
        {"stop name Shift-JIS cannot hold",
            withFares(withStops(GtfsFixture::lineFeed(3),
                          table({"stop_id,stop_name", "S1,A", "S2,𠮷野", "S3,C"})),
                oneFare, QByteArray()),
            QStringLiteral("stops.txt"), 3, QStringLiteral("stop_name"), "Shift-JIS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Built built = build(c.tables);
        ASSERT_TRUE(built.error);
        EXPECT_EQ(built.error->table, c.table);
        EXPECT_EQ(built.error->line, c.line);
        EXPECT_EQ(built.error->column, c.column);
        EXPECT_TRUE(built.error->message.contains(QString::fromUtf8(c.messagePart)))
            << built.error->text().toStdString();
        // No half-built rows may come with an error.
        EXPECT_TRUE(built.result.records.empty());
    }

    // Faults in fares no rule of this route uses do not stop its import.
    const Built other = build(withFares(GtfsFixture::lineFeed(3),
        table({"fare_id,price,currency_type", "f,200,JPY", "usd,2.5,USD"}),
        table({"fare_id,route_id", "f,R1", "usd,R2", "gone,R2"})));
    // "usd" has both a fraction and a foreign currency, and "gone" names no fare, but their rules
    // are for R2 alone.
    EXPECT_FALSE(other.error) << other.error->text().toStdString();
}

// Works on routes made by hand, without loading tables. Direction -1 takes the first direction the
// route has, number 0 the first pattern in the direction.
TEST(GtfsFares, ChoosesThePatternAskedFor)
{
    GtfsFeed::Route route;
    route.id = "R";
    // The braces fill Pattern by position, with trips before number; both are ints, so exchanging
    // them would still compile.
    auto pattern = [](int direction, int number, int trips) {
        return GtfsFeed::Pattern {direction, {0, 1}, trips, number, {}, 0};
    };
    // Numbers start again at 1 in each direction, so a number alone does not identify a pattern.
    route.patterns = {pattern(0, 1, 5), pattern(0, 2, 3), pattern(1, 1, 4)};
    struct Case
    {
        int direction;
        int number;
        int expectedDirection; // -2: an error
        int expectedNumber;
    };
    // Direction 1 with number 2 fails although direction 0 has a number 2: a direction that was
    // asked for is not traded for another.
    const Case cases[] = {
        {-1, 0, 0, 1},
        {1, 0, 1, 1},
        {0, 2, 0, 2},
        {-1, 2, 0, 2},
        {1, 2, -2, 0},
        {0, 3, -2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.number);
        const GtfsFares::Choice choice = GtfsFares::choosePattern(route, c.direction, c.number);
        // -2 marks the error because -1 is itself a direction, that of trips without one.
        if (c.expectedDirection == -2) {
            EXPECT_FALSE(choice.pattern);
            ASSERT_TRUE(choice.error);
            EXPECT_TRUE(choice.error->message.contains(QStringLiteral("パターン")));
            continue;
        }
        ASSERT_TRUE(choice.pattern);
        EXPECT_EQ(choice.pattern->direction, c.expectedDirection);
        EXPECT_EQ(choice.pattern->number, c.expectedNumber);
    }

    // Only direction 1, or no direction at all: that is the default.
    GtfsFeed::Route back;
    back.patterns = {pattern(1, 1, 2)};
    ASSERT_TRUE(GtfsFares::choosePattern(back, -1, 0).pattern);
    EXPECT_EQ(GtfsFares::choosePattern(back, -1, 0).pattern->direction, 1);
    const auto none = GtfsFares::choosePattern(back, 0, 0);
    EXPECT_FALSE(none.pattern);
    ASSERT_TRUE(none.error);
    // A number in a sentence stands between spaces.
    EXPECT_TRUE(none.error->message.endsWith(QStringLiteral("に方向 0 の便がありません")))
        << none.error->message.toStdString();
    // The direction exists but has no number 2, so this message names both.
    const auto missing = GtfsFares::choosePattern(back, 1, 2);
    ASSERT_TRUE(missing.error);
    EXPECT_TRUE(
        missing.error->message.contains(QStringLiteral("の方向 1 にパターン 2 はありません")))
        << missing.error->message.toStdString();

    GtfsFeed::Route empty;
    // Without patterns even the default choice has to answer with an error.
    EXPECT_TRUE(GtfsFares::choosePattern(empty, -1, 0).error);
}

// A fare above 999 is stored in full, and the warning counts such pairs and quotes one. Z1 to Z2
// at 999 fits, 1640 and 2000 do not, which makes 2. The pair quoted is stop 1 to stop 3 at 1640,
// not the dearer stop 2 to stop 3.
TEST(GtfsFares, AFareAboveThreeDigitsIsSaidNamingItsStops)
{
    Tables tables = GtfsFixture::lineFeed(3);
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f1,1640,JPY", "f2,999,JPY", "f3,2000,JPY"});
    tables[QStringLiteral("fare_rules.txt")]
        = table({"fare_id,origin_id,destination_id", "f2,Z1,Z2", "f1,Z1,Z3", "f3,Z2,Z3"});
    // Loaded here and not through build(), because overShownText() needs the feed and the pattern
    // again.
    GtfsFeed feed;
    ASSERT_FALSE(feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
    const GtfsFeed::Pattern &pattern = feed.routes.at(0).patterns.at(0);
    const GtfsFares::Result result = GtfsFares::build(feed, 0, pattern, false);
    ASSERT_FALSE(result.error) << result.error->text().toStdString();
    EXPECT_EQ(result.pairsOverShown, 2);
    EXPECT_EQ(result.records.at(2).fares.at(0), 1640); // kept whole in the file
    EXPECT_EQ(GtfsFares::overShownText(feed, pattern, result, false),
        QStringLiteral("運賃表示は 3 けたです。999 円を超える運賃が 2 区間あり、下 3 けたしか"
                       "表示されません（停留所1 → 停留所3 の 1640 円は「640」）"));

    // The rules stay and the prices change. 999 is the highest fare that fits, so nothing is
    // counted and the text is empty.
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f1,999,JPY", "f2,999,JPY", "f3,999,JPY"});
    GtfsFeed within;
    ASSERT_FALSE(within.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
    const GtfsFares::Result shown
        = GtfsFares::build(within, 0, within.routes.at(0).patterns.at(0), false);
    EXPECT_EQ(shown.pairsOverShown, 0);
    EXPECT_EQ(GtfsFares::overShownText(within, within.routes.at(0).patterns.at(0), shown, false),
        QString());

    // The box shows the last three digits with their zeros, as the board does.
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f1,1005,JPY", "f2,999,JPY", "f3,999,JPY"});
    GtfsFeed zeros;
    ASSERT_FALSE(zeros.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
    const GtfsFares::Result over = GtfsFares::build(zeros, 0, zeros.routes.at(0).patterns.at(0), false);
    // 1005 modulo 1000 is 5, so the text has to be padded to three digits.
    EXPECT_TRUE(GtfsFares::overShownText(zeros, zeros.routes.at(0).patterns.at(0), over, false)
                    .endsWith(QStringLiteral("の 1005 円は「005」）")));
}
