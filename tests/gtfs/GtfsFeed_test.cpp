/*
 * Loads small feeds written as CSV text and checks what GtfsFeed makes of them: trips with the
 * same stops and direction gathered into numbered patterns, fare tables read on demand, and the
 * error a damaged table gives. The tests start from patternFeed() or the fixture's line feed, swap
 * or extend a table and call load(), which returns an error or nothing. Patterns are compared as
 * text through patternsOf(), errors by table, line and column or by their whole text.
 */
#include <gtest/gtest.h>

#include "GtfsFixture.h"

#include "gtfs/GtfsFeed.h"

#include <QStringList>

namespace {

using GtfsFixture::table;
using GtfsFixture::Tables;

// Patterns as text, "direction#number:stops×trips", so that a failure shows
// the whole list at once.
QStringList patternsOf(const GtfsFeed &feed, const GtfsFeed::Route &route)
{
    QStringList out;
    for (const GtfsFeed::Pattern &pattern : route.patterns) {
        QStringList stops;
        // Patterns hold indexes into feed.stops, so the ids are looked up there. They are joined
        // without a separator, which stays readable because the ids in these feeds are single
        // letters.
        for (const int stop : pattern.stops)
            stops << QString::fromUtf8(feed.stops[size_t(stop)].id);
        out << QStringLiteral("%1#%2:%3x%4")
                   .arg(pattern.direction)
                   .arg(pattern.number)
                   .arg(stops.join(QString()))
                   .arg(pattern.trips);
    }
    return out;
}

// In R1, t1, t2 and t5 run A, B, C; t3 skips B; t7 starts at B; t4 runs back in direction 1; t6
// has no direction and t8 no stop times. t2 numbers its stops 5, 6, 7 and t5 10, 20, 30, so the
// order counts and not the values. R2 has no trips.
Tables patternFeed()
{
    return Tables {
        {QStringLiteral("stops.txt"), table({"stop_id,stop_name", "A,駅前", "B,中町", "C,終点"})},
        {QStringLiteral("routes.txt"),
            table({"route_id,route_short_name,route_long_name", "R1,1,本線", "R2,2,支線"})},
        {QStringLiteral("trips.txt"),
            table({"route_id,service_id,trip_id,direction_id", "R1,s,t1,0", "R1,s,t2,0",
                "R1,s,t3,0", "R1,s,t4,1", "R1,s,t5,0", "R1,s,t6,", "R1,s,t7,0", "R1,s,t8,0"})},
        {QStringLiteral("stop_times.txt"),
            table({"trip_id,stop_id,stop_sequence", "t1,A,1", "t1,B,2", "t1,C,3", "t2,A,5",
                "t2,B,6", "t2,C,7", "t3,A,1", "t3,C,2", "t4,C,1", "t4,B,2", "t4,A,3",
                // Stop times out of order, and a trip split over the table.
                "t5,C,30", "t5,A,10", "t6,A,1", "t6,B,2", "t7,B,1", "t7,C,2", "t5,B,20"})},
    };
}

} // namespace

TEST(GtfsFeed, TripsOfOneStopSequenceAndDirectionShareAPattern)
{
    const Tables tables = patternFeed();
    GtfsFeed feed;
    const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
    ASSERT_FALSE(error) << error->text().toStdString();
    ASSERT_EQ(feed.routes.size(), 2u);
    EXPECT_EQ(feed.routes[0].id, "R1");
    EXPECT_EQ(feed.routes[0].shortName, QStringLiteral("1"));
    EXPECT_EQ(feed.routes[0].longName, QStringLiteral("本線"));
    // Most trips first within a direction; of equal counts, the one met
    // first in trips.txt; directions 0, 1, then none. t8 has no stop times.
    EXPECT_EQ(patternsOf(feed, feed.routes[0]),
        QStringList({QStringLiteral("0#1:ABCx3"), QStringLiteral("0#2:ACx1"),
            QStringLiteral("0#3:BCx1"), QStringLiteral("1#1:CBAx1"), QStringLiteral("-1#1:ABx1")}));
    // A route without trips stays in the list, with no patterns.
    EXPECT_TRUE(feed.routes[1].patterns.empty());
    EXPECT_EQ(feed.findRoute("R2"), 1);
    EXPECT_EQ(feed.findRoute("R3"), -1);
}

TEST(GtfsFeed, ReadsTablesInEveryShapeGtfsAllows)
{
    // BOM, CR LF, columns in another order, extra columns, quoted fields
    // and a blank last line, all at once, must give what the plain feed gives.
    Tables tables = patternFeed();
    tables[QStringLiteral("stops.txt")] = "\xEF\xBB\xBF"
                                          "stop_lat,stop_name,extra,stop_id\r\n"
                                          "35.1,\"駅前\",x,A\r\n"
                                          "35.2,\"中\"\"町\",,\"B\"\r\n"
                                          "35.3,\"終,点\",y,C\r\n"
                                          "\r\n";
    tables[QStringLiteral("trips.txt")] = table({"trip_id,direction_id,route_id", "t1,0,R1",
        "t2,0,R1", "t3,0,R1", "t4,1,R1", "t5,0,R1", "t6,,R1", "t7,0,R1", "t8,0,R1"});
    GtfsFeed feed;
    const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
    ASSERT_FALSE(error) << error->text().toStdString();
    ASSERT_EQ(feed.stops.size(), 3u);
    EXPECT_EQ(feed.stops[1].id, "B");
    // A doubled quote inside a quoted field stands for one.
    EXPECT_EQ(feed.stops[1].name, QStringLiteral("中\"町"));
    EXPECT_EQ(feed.stops[2].name, QStringLiteral("終,点"));
    EXPECT_EQ(feed.stops[2].line, 4);
    EXPECT_EQ(patternsOf(feed, feed.routes[0]).first(), QStringLiteral("0#1:ABCx3"));
}

// Each case damages one table of patternFeed(). A replaced trips.txt leaves stop times whose trips
// are gone, yet the error has to name trips.txt, so its faults must be reported before those of
// stop_times.txt.
TEST(GtfsFeed, FaultsNameTableLineAndColumn)
{
    struct Case
    {
        const char *what;
        QString table;
        QByteArray bytes; // null: the table is removed
        // 0 when no line is to blame: the table is missing, or lacks its header or a column.
        qsizetype line;
        QString column;
        const char *messagePart;
    };
    const QString stops = QStringLiteral("stops.txt");
    const QString trips = QStringLiteral("trips.txt");
    const QString times = QStringLiteral("stop_times.txt");
    const Case cases[] = {
        {"no stops.txt", stops, QByteArray(), 0, QString(), "必要な表"},
        {"no routes.txt", QStringLiteral("routes.txt"), QByteArray(), 0, QString(), "必要な表"},
        {"no trips.txt", trips, QByteArray(), 0, QString(), "必要な表"},
        {"no stop_times.txt", times, QByteArray(), 0, QString(), "必要な表"},
        {"no stop_name column", stops, table({"stop_id,name", "A,x"}), 0,
            QStringLiteral("stop_name"), "必要な列"},
        {"no stop_sequence column", times, table({"trip_id,stop_id", "t1,A"}), 0,
            QStringLiteral("stop_sequence"), "必要な列"},
        {"empty table", stops, QByteArray("\n\n"), 0, QString(), "見出し"},
        {"duplicate stop", stops, table({"stop_id,stop_name", "A,a", "B,b", "C,c", "B,x"}), 5,
            QStringLiteral("stop_id"), "\"B\""},
        {"parent that is no stop", stops,
            table({"stop_id,stop_name,parent_station", "A,a,", "B,b,P", "C,c,"}), 3,
            QStringLiteral("parent_station"), "\"P\""},
        {"trip of an unknown route", trips, table({"route_id,trip_id", "R1,t1", "R9,t2"}), 3,
            QStringLiteral("route_id"), "\"R9\""},
        {"direction neither 0 nor 1", trips,
            table({"route_id,trip_id,direction_id", "R1,t1,0", "R1,t2,2"}), 3,
            QStringLiteral("direction_id"), "\"2\""},
        {"stop time of an unknown trip", times,
            table({"trip_id,stop_id,stop_sequence", "t1,A,1", "tx,B,2"}), 3,
            QStringLiteral("trip_id"), "\"tx\""},
        {"stop time at an unknown stop", times,
            table({"trip_id,stop_id,stop_sequence", "t1,A,1", "t1,Q,2"}), 3,
            QStringLiteral("stop_id"), "\"Q\""},
        {"stop_sequence not a number", times,
            table({"trip_id,stop_id,stop_sequence", "t1,A,1", "t1,B,2a"}), 3,
            QStringLiteral("stop_sequence"), "\"2a\""},
        {"negative stop_sequence", times, table({"trip_id,stop_id,stop_sequence", "t1,A,-1"}), 2,
            QStringLiteral("stop_sequence"), "\"-1\""},
        {"one stop_sequence twice in a trip", times,
            table({"trip_id,stop_id,stop_sequence", "t1,A,1", "t1,B,2", "t2,A,1", "t1,C,2"}), 5,
            QStringLiteral("stop_sequence"), "2"},
        {"not UTF-8", stops, QByteArray("stop_id,stop_name\nA,a\nB,\x82\xA0\n"), 3, QString(),
            "UTF-8"},
        {"quote never closed", times,
            QByteArray("trip_id,stop_id,stop_sequence\nt1,A,1\nt1,\"B,2\nt1,C,3\n"), 3, QString(),
            "引用符"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tables tables = patternFeed();
        if (c.bytes.isNull())
            tables.erase(c.table);
        else
            tables[c.table] = c.bytes;
        GtfsFeed feed;
        const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->table, c.table);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->column, c.column);
        EXPECT_TRUE(error->message.contains(QString::fromUtf8(c.messagePart)))
            << error->text().toStdString();
    }
}

// The same tables load for Routes and fail for RoutesAndFares until fare_attributes.txt is there
// with its columns. Loading does not judge what the rules say: one may name an unknown fare.
TEST(GtfsFeed, FareTablesAreReadOnlyForAnImport)
{
    Tables tables = patternFeed();
    GtfsFeed feed;
    // A list needs no fares.
    EXPECT_FALSE(feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes));
    const auto missing = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->table, QStringLiteral("fare_attributes.txt"));

    tables[QStringLiteral("fare_attributes.txt")] = table({"fare_id,price", "f,200"});
    const auto column = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->column, QStringLiteral("currency_type"));

    // fare_rules.txt may be left out; its rules are kept as written.
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"currency_type,fare_id,price", "JPY,f,200", "JPY,g,300"});
    ASSERT_FALSE(feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
    EXPECT_TRUE(feed.fareRules.empty());
    ASSERT_EQ(feed.fares.size(), 2u);
    EXPECT_EQ(feed.fares[1].price, "300");
    tables[QStringLiteral("fare_rules.txt")]
        = table({"contains_id,fare_id,origin_id,extra", ",g,A,1", "Z,missing,,2"});
    ASSERT_FALSE(feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
    ASSERT_EQ(feed.fareRules.size(), 2u);
    // An index into feed.fares: g is the second entry, hence 1.
    EXPECT_EQ(feed.fareRules[0].fare, 1);
    EXPECT_EQ(feed.fareRules[0].origin, "A");
    // A rule with an unknown fare is kept, with -1 and its line, so that an import can still
    // report the place if the rule concerns its route.
    EXPECT_EQ(feed.fareRules[1].fare, -1);
    EXPECT_EQ(feed.fareRules[1].contains, "Z");
    EXPECT_EQ(feed.fareRules[1].line, 3);
}

TEST(GtfsFeed, ATableThatCannotBeReadIsNamed)
{
    const Tables tables = patternFeed();
    // Answers for trips.txt with an error text and passes other names on to the fixture. It holds
    // tables by reference, so tables has to outlive it.
    const GtfsTableSource failing = [&tables](const QString &name) {
        if (name == QStringLiteral("trips.txt"))
            return GtfsTableStream {true, QStringLiteral("表が大きすぎます"), {}, {}};
        return GtfsFixture::source(tables)(name);
    };
    GtfsFeed feed;
    const auto error = feed.load(failing, GtfsFeed::Tables::Routes);
    ASSERT_TRUE(error);
    // The source's own text follows the table name directly, with no line or column between.
    EXPECT_EQ(error->text(), QStringLiteral("trips.txt: 表が大きすぎます"));
}

// Compares whole messages, so the place, the wording and the length of a quoted excerpt are all
// fixed.
TEST(GtfsFeed, ValuesBeyondTheCapAreFaultsAndMessagesQuoteExcerpts)
{
    // One byte over the cap, the smallest size that must be refused.
    const QByteArray tooLong(CsvStream::MaxFieldBytes + 1, 'x');
    // Within the cap, so it is read as a stop id and fails as an unknown one; the message quotes
    // 60 characters of it and an ellipsis.
    const QByteArray longStop(20000, 'Q');
    struct Case
    {
        const char *what;
        QString table;
        QByteArray bytes;
        QString text; // the whole message
    };
    const QString times = QStringLiteral("stop_times.txt");
    const Case cases[] = {
        {"a value beyond the cap", times,
            "trip_id,stop_id,stop_sequence\nt1,A,1\nt1," + tooLong + ",2\n",
            QStringLiteral("stop_times.txt:3: 列 stop_id: 値が長すぎます（64 KiB まで）")},
        {"quoted, over lines", times,
            "trip_id,stop_id,stop_sequence\n\"t\n1\",A,\"" + tooLong + "\"\n",
            QStringLiteral("stop_times.txt:3: 列 stop_sequence: 値が長すぎます（64 KiB まで）")},
        {"in the header, named by number", QStringLiteral("stops.txt"),
            "stop_id,stop_name," + tooLong + "\n",
            QStringLiteral("stops.txt:1: 列 3: 値が長すぎます（64 KiB まで）")},
        {"in a column beyond the header", times,
            "trip_id,stop_id,stop_sequence\nt1,A,1,x," + tooLong + "\n",
            QStringLiteral("stop_times.txt:2: 列 5: 値が長すぎます（64 KiB まで）")},
        {"a line of many values", times,
            "trip_id,stop_id,stop_sequence\n" + (QByteArray(40000, 'v') + ',').repeated(7),
            QStringLiteral("stop_times.txt:2: 列 7: 行が長すぎます（256 KiB まで）")},
        {"a long unknown stop", times, "trip_id,stop_id,stop_sequence\nt1," + longStop + ",1\n",
            QStringLiteral("stop_times.txt:2: 列 stop_id: stops.txt にない停留所です: \"")
                + QString(60, u'Q') + QStringLiteral("…\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tables tables = patternFeed();
        tables[c.table] = c.bytes;
        GtfsFeed feed;
        const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->text(), c.text);
    }
}

// Given a route id, load() fills the patterns of that route alone, while the others stay listed
// without any. The patterns of R1 have to equal those of a full load.
TEST(GtfsFeed, AnImportKeepsTheStopTimesOfItsRouteAlone)
{
    Tables tables = patternFeed();
    // t9 gives R2 a pattern of its own, C to A in direction 1.
    tables[QStringLiteral("trips.txt")] += "R2,s,t9,1\n";
    tables[QStringLiteral("stop_times.txt")] += "t9,C,1\nt9,A,2\n";
    GtfsFeed all;
    ASSERT_FALSE(all.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes));
    const QStringList r1 = patternsOf(all, all.routes[0]);
    EXPECT_EQ(patternsOf(all, all.routes[1]), QStringList {QStringLiteral("1#1:CAx1")});

    GtfsFeed one;
    ASSERT_FALSE(one.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes, "R1"));
    EXPECT_EQ(patternsOf(one, one.routes[0]), r1);
    EXPECT_TRUE(one.routes[1].patterns.empty());
    // Loads into the same object again: the patterns R1 had from the load before must be gone.
    ASSERT_FALSE(one.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes, "R2"));
    EXPECT_TRUE(one.routes[0].patterns.empty());
    EXPECT_EQ(patternsOf(one, one.routes[1]), QStringList {QStringLiteral("1#1:CAx1")});

    // The other routes' rows are still checked.
    tables[QStringLiteral("stop_times.txt")] += "t9,Z,3\n";
    const auto error = one.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes, "R1");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->column, QStringLiteral("stop_id"));
}

TEST(GtfsFeed, AParentStationCircleIsRefusedAtTheStopThatClosesIt)
{
    const struct
    {
        const char *name;
        std::initializer_list<const char *> stops;
        const char *error;
    } cases[] = {
        {"its own parent", {"stop_id,stop_name,parent_station", "S1,一,S1", "S2,二,"},
            "stops.txt:2: 列 parent_station: 親駅が循環しています: S1 → S1"},
        {"two", {"stop_id,stop_name,parent_station", "S1,一,S2", "S2,二,S1"},
            "stops.txt:3: 列 parent_station: 親駅が循環しています: S1 → S2 → S1"},
        {"three after a chain",
            {"stop_id,stop_name,parent_station", "P,のりば,S1", "S1,一,S2", "S2,二,S3", "S3,三,S1"},
            "stops.txt:5: 列 parent_station: 親駅が循環しています: S1 → S2 → S3 → S1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Supplies the trip over S1 and S2, which the new stops.txt still has to contain.
        Tables tables = GtfsFixture::lineFeed(2);
        tables[QStringLiteral("stops.txt")] = table(c.stops);
        GtfsFeed feed;
        const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
    }
    // A pole under a station under nothing is no circle.
    Tables tables = GtfsFixture::lineFeed(2);
    tables[QStringLiteral("stops.txt")]
        = table({"stop_id,stop_name,parent_station", "ST,駅,", "S1,駅１番のりば,ST", "S2,二,ST"});
    GtfsFeed feed;
    const auto error = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::Routes);
    // S1 and S2 both lead to ST: reaching one station from two stops must not count as a circle.
    EXPECT_FALSE(error) << error->text().toStdString();
}
