/*
 * Checks which kinds of fare (cash, IC, child cash, child IC) a GTFS feed gives and which table
 * each amount comes from. Two base feeds of three stops serve: one with fare_attributes and child
 * prices, one with Fares v2 products and leg rules. Tests take a base, often replace a table, load
 * it, and ask GtfsFares::buildKind for one kind or GtfsRouteImport::prepare for the cash records
 * along with the other kinds. Some faults stop the load and others come up only in prepare, but
 * both name the table, line and column.
 */
#include <gtest/gtest.h>

#include "GtfsFixture.h"

#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsRouteImport.h"

#include <vector>

namespace {

using FareKinds::Kind;
using GtfsFixture::table;
using GtfsFixture::Tables;

// Three stops S1 S2 S3 in zones Z1 Z2 Z3, with cash fares of fares v1:
// 180 yen within a zone's neighbour, 250 yen end to end.
Tables childExtensionFeed()
{
    Tables tables = GtfsFixture::lineFeed(3);
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f180,180,JPY", "f250,250,JPY"});
    tables[QStringLiteral("fare_rules.txt")] = table({"fare_id,origin_id,destination_id",
        "f180,Z1,Z2", "f180,Z2,Z3", "f250,Z1,Z3"});
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name", "adult,大人", "kid,小児"});
    // A child's price hangs on the fare_id and not on the zones: S1 to S3 leads to f250, and from
    // there to 130.
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,kid,90", "f250,kid,130"});
    return tables;
}

// The same stops in areas A1 A2 A3, with Fares v2 only: cash (no medium
// and a paper ticket) and IC media, an adult and a child category, and a
// cEMV product no kind takes.
Tables faresV2Feed()
{
    Tables tables = GtfsFixture::lineFeed(3);
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name,is_default_fare_category",
            "general,一般,1", "child,こども,0"});
    tables[QStringLiteral("fare_media.txt")] = table({"fare_media_id,fare_media_name,fare_media_type",
        "cash,現金,0", "ic,交通系IC,2", "card,クレジット,3"});
    // One product id has several rows, one for each rider category and medium, so near costs 200,
    // 195, 100 or 97 depending on who pays with what. far has no row for a child paying cash; that
    // gap must show as 0 and not as the adult's price. The card row is the product that the import
    // reports as unmapped.
    tables[QStringLiteral("fare_products.txt")]
        = table({"fare_product_id,fare_product_name,rider_category_id,fare_media_id,amount,currency",
            "near,近距離,general,cash,200,JPY", "near,近距離,general,ic,195,JPY",
            "near,近距離,child,cash,100,JPY", "near,近距離,child,ic,97,JPY",
            "far,遠距離,general,cash,300,JPY", "far,遠距離,general,ic,293,JPY",
            "far,遠距離,child,ic,146,JPY", "far,遠距離,general,card,280,JPY"});
    tables[QStringLiteral("areas.txt")] = table({"area_id,area_name", "A1,一", "A2,二", "A3,三"});
    tables[QStringLiteral("stop_areas.txt")]
        = table({"area_id,stop_id", "A1,S1", "A2,S2", "A3,S3"});
    // An empty to_area_id stands for any area. S1 to S3 therefore fits both the last rule (near,
    // 200) and the third (far, 300), and the expected fares need the third to win.
    tables[QStringLiteral("fare_leg_rules.txt")]
        = table({"leg_group_id,network_id,from_area_id,to_area_id,fare_product_id",
            "g,,A1,A2,near", "g,,A2,A3,near", "g,,A1,A3,far", "g,,A1,,near"});
    return tables;
}

struct Loaded
{
    GtfsFeed feed;
    std::optional<GtfsTable::Error> error;
};

void load(Loaded &loaded, const Tables &tables)
{
    // Readings are not asked for, as fares do not depend on them.
    loaded.error = loaded.feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares);
}

// Fares from the first stop to each later one, and from S2 to S3.
std::vector<int> firstFares(const std::vector<FareRecord> &records)
{
    // Each record is a stop to get off at, and its fares are indexed from 0 by the stop boarded
    // at, so records.at(2).fares[1] is S2 to S3. at() throws when a record is missing, which fails
    // the test.
    return {records.at(1).fares[0], records.at(2).fares[0], records.at(2).fares[1]};
}

TEST(GtfsFareKinds, EachKindComesFromTheTablesThatGiveIt)
{
    struct Case
    {
        const char *name;
        Tables tables;
        Kind kind;
        std::vector<int> fares; // S1→S2, S1→S3, S2→S3
    };
    // The two short pairs share one fare in each case and the end-to-end pair has another, so a
    // mix-up of stops shows in the result.
    const std::vector<Case> cases = {
        {"v1 cash", childExtensionFeed(), Kind::Cash, {180, 250, 180}},
        {"GTFS-JP child price", childExtensionFeed(), Kind::ChildCash, {90, 130, 90}},
        {"v2 cash without fare_attributes", faresV2Feed(), Kind::Cash, {200, 300, 200}},
        {"v2 IC", faresV2Feed(), Kind::Ic, {195, 293, 195}},
        {"v2 child cash, far has none", faresV2Feed(), Kind::ChildCash, {100, 0, 100}},
        {"v2 child IC", faresV2Feed(), Kind::ChildIc, {97, 146, 97}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        load(loaded, c.tables);
        ASSERT_FALSE(loaded.error) << loaded.error->text().toStdString();
        const GtfsFeed &feed = loaded.feed;
        // The route is given by its index and the child category by its own. The category is
        // passed for Cash and Ic too, so one call serves each case.
        const GtfsFares::Result result = GtfsFares::buildKind(feed, 0, feed.routes[0].patterns[0],
            false, c.kind, feed.defaultChildCategory());
        ASSERT_FALSE(result.error) << result.error->text().toStdString();
        EXPECT_EQ(firstFares(result.records), c.fares);
        // The kind's records are the cash file's stops, as the board requires.
        ASSERT_EQ(result.records.size(), 3u);
        EXPECT_EQ(result.records[2].name, QStringLiteral("停留所3"));
        // Ticket numbers count from 1, so the record at index 2 has ticket 3.
        EXPECT_EQ(result.records[2].ticketNo, 3);
    }
}

TEST(GtfsFareKinds, AnAreaNamedByARuleComesBeforeAnyArea)
{
    // "A1 → any" is near (200) and "A1 → A3" is far (300): the named area
    // wins, wherever the rule stands.
    Tables tables = faresV2Feed();
    // The rule for any area stands first here and last in faresV2Feed. Taking the first rule that
    // fits would give 200 here, and taking the last would give 200 there.
    tables[QStringLiteral("fare_leg_rules.txt")]
        = table({"leg_group_id,from_area_id,to_area_id,fare_product_id", "g,A1,,near",
            "g,A1,A3,far"});
    Loaded loaded;
    load(loaded, tables);
    ASSERT_FALSE(loaded.error);
    // -1 stands for no child category, which the cash kind can do without.
    const GtfsFares::Result result = GtfsFares::buildKind(
        loaded.feed, 0, loaded.feed.routes[0].patterns[0], false, Kind::Cash, -1);
    EXPECT_EQ(result.records.at(2).fares[0], 300);
}

TEST(GtfsFareKinds, ImportMakesTheKindsTheFeedGivesAndSaysWhatItCannotMap)
{
    struct Case
    {
        const char *name;
        Tables tables;
        QString kinds;
        qsizetype unmapped;
    };
    // Both kinds of tables, sharing the rider categories.
    Tables both = faresV2Feed();
    // Only the fares v1 tables are copied over. The zones they name come with the stops of
    // lineFeed, on which both bases are built.
    for (const char *name : {"fare_attributes.txt", "fare_rules.txt"})
        both[QString::fromLatin1(name)] = childExtensionFeed().at(QString::fromLatin1(name));
    // The rider categories here are those of faresV2Feed, where the child's id is child and not
    // kid, so the price rows are written anew with that id.
    both[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,child,90", "f250,child,130"});
    Tables senior = childExtensionFeed();
    senior[QStringLiteral("rider_categories.txt")] = table({"rider_category_id,rider_category_name",
        "adult,大人", "kid,小児", "senior,高齢者"});
    // Appending a row relies on table() ending its text with a line break.
    senior[QStringLiteral("fare_rider_categories.txt")] += "f180,senior,100\n";
    // The one unmapped entry is the card product in the two feeds with Fares v2, and the senior's
    // price in the last case. The child extension alone maps completely.
    const std::vector<Case> cases = {
        {"child extension", childExtensionFeed(), QStringLiteral("現金・小児"), 0},
        {"fares v2 with a cEMV product", faresV2Feed(), QStringLiteral("現金・IC・小児・小児IC"), 1},
        {"both: cash and child from v1, IC from v2", both,
            QStringLiteral("現金・IC・小児・小児IC"), 1},
        {"a senior's category", senior, QStringLiteral("現金・小児"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        load(loaded, c.tables);
        ASSERT_FALSE(loaded.error) << loaded.error->text().toStdString();
        // No category is passed, and child kinds are still expected, so prepare has to fall back
        // on the feed's default child category.
        const GtfsRouteImport::Prepared prepared = GtfsRouteImport::prepare(
            loaded.feed, 0, loaded.feed.routes[0].patterns[0], false, false);
        ASSERT_FALSE(prepared.error) << prepared.error->text().toStdString();
        EXPECT_EQ(GtfsRouteImport::kindsText(prepared), c.kinds);
        // The kinds read from the feed alone must match those prepared, so what can be shown
        // before an import is what the import makes.
        EXPECT_EQ(GtfsFares::kindsText(GtfsFares::kindsOf(loaded.feed, 0,
                      loaded.feed.defaultChildCategory())),
            c.kinds);
        EXPECT_EQ(prepared.unmapped.size(), c.unmapped) << prepared.unmapped.join(u'\n').toStdString();
        // Cash stays the fares v1 fare where the feed has them.
        EXPECT_EQ(prepared.records.at(2).fares[0], c.tables.contains(QStringLiteral("fare_attributes.txt")) ? 250 : 300);
        // The cash fare is not in this list: its records are in prepared itself, and kinds holds
        // the others.
        for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds)
            EXPECT_FALSE(kind.bytes.isEmpty());
        // The child's cash fare of fares v1 comes before that of Fares v2.
        for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds) {
            if (kind.kind == Kind::ChildCash) {
                // In the feed with both, 130 can come only from the v1 prices, as Fares v2 has no
                // child cash product for far. With Fares v2 alone that gap stays 0.
                EXPECT_EQ(kind.records.at(2).fares[0],
                    c.tables.contains(QStringLiteral("fare_rider_categories.txt")) ? 130 : 0);
            }
        }
    }
}

TEST(GtfsFareKinds, TheChosenCategoryGivesTheChildFares)
{
    Tables tables = childExtensionFeed();
    tables[QStringLiteral("rider_categories.txt")] = table({"rider_category_id,rider_category_name",
        "adult,大人", "kid,小児", "infant,幼児"});
    // The infant gets a price for both fares, so choosing that category leaves no pair of stops
    // without one.
    tables[QStringLiteral("fare_rider_categories.txt")] += "f180,infant,50\nf250,infant,70\n";
    Loaded loaded;
    load(loaded, tables);
    ASSERT_FALSE(loaded.error);
    const GtfsFeed &feed = loaded.feed;
    EXPECT_EQ(feed.childCandidates().size(), 2u);
    // Both kid and infant can serve as the child, and kid is the default. The cast is there
    // because a category is a signed index, with -1 used for none.
    EXPECT_EQ(feed.riderCategories[size_t(feed.defaultChildCategory())].id, "kid");
    const GtfsRouteImport::Prepared prepared = GtfsRouteImport::prepare(
        feed, 0, feed.routes[0].patterns[0], false, false, feed.findRiderCategory("infant"));
    ASSERT_EQ(prepared.kinds.size(), 1u);
    EXPECT_EQ(prepared.kinds[0].kind, Kind::ChildCash);
    // The infant's prices follow the adult fares: 50 for f180 on the two short pairs, and 70 for
    // f250 from end to end.
    EXPECT_EQ(firstFares(prepared.kinds[0].records), (std::vector<int> {50, 70, 50}));
    // Passing -1 differs from leaving the argument out. Left out, the default child category is
    // used; with -1 no child kind is made, and this feed then has no kind besides cash.
    const GtfsRouteImport::Prepared none
        = GtfsRouteImport::prepare(feed, 0, feed.routes[0].patterns[0], false, false, -1);
    EXPECT_TRUE(none.kinds.empty());
}

TEST(GtfsFareKinds, FaultsNameTableLineAndColumn)
{
    struct Case
    {
        const char *name;
        QString table;
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a product without a price", QStringLiteral("fare_products.txt"),
            table({"fare_product_id,rider_category_id,fare_media_id,amount,currency",
                "near,general,cash,200,JPY", "far,general,cash,,JPY"}),
            QStringLiteral("fare_products.txt:3: 列 amount: 運賃がありません")},
        {"a price that is no whole yen", QStringLiteral("fare_products.txt"),
            table({"fare_product_id,rider_category_id,fare_media_id,amount,currency",
                "near,general,cash,200.5,JPY", "far,general,cash,300,JPY"}),
            QStringLiteral("fare_products.txt:2: 列 amount: 0 以上の円の整数ではありません: \"200.5\"")},
        {"a product of a missing medium", QStringLiteral("fare_products.txt"),
            table({"fare_product_id,rider_category_id,fare_media_id,amount,currency",
                "near,general,nfc,200,JPY", "far,general,cash,300,JPY"}),
            QStringLiteral("fare_products.txt:2: 列 fare_media_id: fare_media.txt にない媒体です: \"nfc\"")},
        {"a leg rule naming a missing area", QStringLiteral("fare_leg_rules.txt"),
            table({"leg_group_id,from_area_id,to_area_id,fare_product_id", "g,A1,A2,near",
                "g,A1,A9,far"}),
            QStringLiteral("fare_leg_rules.txt:3: 列 to_area_id: areas.txt にない区域です: \"A9\"")},
        {"a leg rule naming a missing product", QStringLiteral("fare_leg_rules.txt"),
            table({"leg_group_id,from_area_id,to_area_id,fare_product_id", "g,A1,A2,nearer"}),
            QStringLiteral(
                "fare_leg_rules.txt:2: 列 fare_product_id: fare_products.txt にない運賃です: \"nearer\"")},
        {"a stop area of a missing stop", QStringLiteral("stop_areas.txt"),
            table({"area_id,stop_id", "A1,S1", "A2,S7"}),
            QStringLiteral("stop_areas.txt:3: 列 stop_id: stops.txt にない停留所です: \"S7\"")},
        {"an unknown medium type", QStringLiteral("fare_media.txt"),
            table({"fare_media_id,fare_media_type", "cash,0", "ic,7"}),
            QStringLiteral("fare_media.txt:3: 列 fare_media_type: 0 から 4 の整数ではありません: \"7\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tables tables = faresV2Feed();
        tables[c.table] = c.bytes;
        Loaded loaded;
        load(loaded, tables);
        // A broken reference or a bad amount in these tables already stops the load, before a
        // route or a kind is chosen.
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->text(), c.text);
    }

    // A child's price of a fare fares v1 does not have, and one that is no number.
    Tables tables = childExtensionFeed();
    // f999 has no row in fare_attributes. As with the references above, the load itself finds
    // this, and it points to the row that names the fare.
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,kid,90", "f999,kid,130"});
    Loaded missing;
    load(missing, tables);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->text(),
        QStringLiteral("fare_rider_categories.txt:3: 列 fare_id: fare_attributes.txt にない運賃です: \"f999\""));
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,kid,90", "f250,kid,半額"});
    // A fresh Loaded keeps the feed of the failed load out of this one.
    Loaded word;
    load(word, tables);
    // A price that is no number passes the load. It is reported only when prepare makes the
    // child's fares, and the message still gives the line and column of the row it came from.
    ASSERT_FALSE(word.error);
    const GtfsRouteImport::Prepared prepared
        = GtfsRouteImport::prepare(word.feed, 0, word.feed.routes[0].patterns[0], false, false);
    ASSERT_TRUE(prepared.error);
    EXPECT_EQ(prepared.error->text(),
        QStringLiteral("fare_rider_categories.txt:3: 列 price: 0 以上の円の整数ではありません: \"半額\""));
}

TEST(GtfsFareKinds, RidersAreToldApartByWhatTheirCategorySays)
{
    Tables tables = childExtensionFeed();
    // The words of a category count before its default flag: c6 is flagged but says こども, so it is
    // a child. c2 has no name and is told by its description, c3 by an English word. c5 is neither
    // adult nor child and must not be taken for either.
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name,rider_category_description,"
                 "is_default_fare_category",
            "c1,一般,,1", "c2,,子供運賃,0", "c3,Kids,,0", "c4,おとな,,0", "c5,障がい者,,0",
            "c6,こども,,1"});
    // These rows name kid, an id that the new rider_categories does not have.
    tables.erase(QStringLiteral("fare_rider_categories.txt"));
    Loaded loaded;
    load(loaded, tables);
    ASSERT_FALSE(loaded.error);
    using Rider = GtfsFeed::Rider;
    std::vector<Rider> riders;
    // The categories keep the order of their table, so the riders can be compared place by place.
    for (const GtfsFeed::RiderCategory &category : loaded.feed.riderCategories)
        riders.push_back(category.rider);
    EXPECT_EQ(riders, (std::vector<Rider> {Rider::Adult, Rider::Child, Rider::Child, Rider::Adult,
                          Rider::Other, Rider::Child}));
    // Where the name is empty the description takes its place, so the category still has something
    // to show.
    EXPECT_EQ(loaded.feed.riderCategories[1].name, QStringLiteral("子供運賃"));
}

} // namespace
