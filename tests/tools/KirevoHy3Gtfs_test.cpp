/*
 * Runs the kirevo-hy3 program's gtfs command as a child process on small timetable feeds and
 * checks its exit code, its two output streams and the files it leaves. Feeds start as in-memory
 * tables, which a test edits before they are written to the fixture's temporary folder as a folder
 * and as a .zip; most tests loop over both forms and expect the same result. Files the tool writes
 * are read back through the program's own readers, so writer and reader are checked together. The
 * archive test alone opens the feed reader in this process. Exit code 1 stands for a feed or file
 * that cannot be used, 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include "GtfsFeedFiles.h"
#include "GtfsFixture.h"
#include "ToolFixture.h"
#include "gtfs/GtfsArchive.h"

#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "speech/TapeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <ostream>

// Entries in a failure message as the file would hold them.
static void PrintTo(const TapeEntry &entry, std::ostream *os)
{
    *os << '{' << entry.Text.toStdString() << ", " << entry.StepFlag << ", " << entry.SoundFlag
        << '}';
}

namespace {

// Takes a full path, unlike the fixture's writeFile, which puts its name inside the temporary
// folder.
void writeBytesForTest(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper and not from the test that called it; the test goes
    // on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using GtfsFeedFiles::writeFolder;
using GtfsFeedFiles::writeZip;
using GtfsFixture::table;
using GtfsFixture::Tables;

// What a table stream gives: its bytes, or the error of its open or its read.
struct Drained
{
    // Tells a table the feed does not have from one that is there but empty or refused.
    bool found = false;
    // What was read before the end or before an error; a failed read does not clear it.
    QByteArray bytes;
    // Empty when the table was read to its end, and also when it was not found.
    QString error;
};

// Reads in pieces of the given size until read() gives 0 for the end or a negative number for an
// error. With the default of 1000, a table of 5000 bytes takes several rounds, so the joins
// between pieces are tested too.
Drained drain(const GtfsTableStream &stream, qint64 piece = 1000)
{
    Drained out {stream.found, {}, stream.error};
    // A stream that is missing or failed to open is not read; its open error has already been
    // copied.
    if (!stream.found || !stream.error.isEmpty())
        return out;
    QByteArray buffer(piece, '\0');
    for (;;) {
        const qint64 got = stream.read(buffer.data(), piece);
        // The error of a failed read comes from readError(), since the error member was looked at
        // before reading began.
        if (got < 0) {
            out.error = stream.readError();
            return out;
        }
        if (got == 0)
            return out;
        // Appends the bytes that came and not the whole buffer, because the last piece may be
        // shorter.
        out.bytes.append(buffer.constData(), got);
    }
}

// A route in both directions over a station with a numbered pole, with
// origin-destination fares for direction 0 and one pair left without a fare.
Tables sampleFeed()
{
    // Four stops make six pairs in a direction. Going out, Z1-Z2, Z1-Z3, Z1-Z4, Z2-Z3 and Z3-Z4
    // have rules and Z2-Z4 has none, so one pair lacks a fare. Going back, Z4-Z2 alone has one, so
    // five do. Tests count on these numbers, on the two outward trips against one back, and on the
    // line on which a row stands.
    return Tables {
        {QStringLiteral("agency.txt"),
            table({"agency_id,agency_name,agency_url,agency_timezone",
                "A1,市営バス,https://bus.invalid/,Asia/Tokyo"})},
        {QStringLiteral("stops.txt"),
            table({"stop_id,stop_name,parent_station,zone_id,location_type", "ST1,中央駅,,,1",
                "P1,中央駅１番のりば,ST1,Z1,0", "P2,南幸町2番乗り場,,Z2,0", "P3,北口,,Z3,0",
                "P4,終点,,Z4,0"})},
        {QStringLiteral("routes.txt"),
            table({"route_id,agency_id,route_short_name,route_long_name,route_type",
                "R1,A1,10,中央駅～終点,3"})},
        {QStringLiteral("trips.txt"),
            table({"route_id,service_id,trip_id,direction_id", "R1,平日,t1,0", "R1,平日,t2,0",
                "R1,平日,t3,1"})},
        {QStringLiteral("stop_times.txt"),
            table({"trip_id,arrival_time,departure_time,stop_id,stop_sequence",
                "t1,07:00:00,07:00:00,P1,1", "t1,07:05:00,07:05:00,P2,2",
                "t1,07:10:00,07:10:00,P3,3", "t1,07:15:00,07:15:00,P4,4",
                "t2,08:00:00,08:00:00,P1,1", "t2,08:05:00,08:05:00,P2,2",
                "t2,08:10:00,08:10:00,P3,3", "t2,08:15:00,08:15:00,P4,4",
                "t3,09:00:00,09:00:00,P4,1", "t3,09:05:00,09:05:00,P3,2",
                "t3,09:10:00,09:10:00,P2,3", "t3,09:15:00,09:15:00,P1,4"})},
        {QStringLiteral("fare_attributes.txt"),
            table({"fare_id,price,currency_type,payment_method,transfers", "f180,180,JPY,0,0",
                "f200,200,JPY,0,0", "f250,250,JPY,0,0"})},
        {QStringLiteral("fare_rules.txt"),
            table({"fare_id,route_id,origin_id,destination_id", "f180,R1,Z1,Z2", "f200,R1,Z1,Z3",
                "f250,R1,Z1,Z4", "f180,R1,Z2,Z3", "f180,R1,Z3,Z4", "f200,R1,Z4,Z2"})},
    };
}

// Adds to ToolFixture the writing of a feed in both forms. The files lie in the temporary folder
// of the test, which is also the tool's working directory.
class KirevoHy3GtfsTest : public ToolFixture
{
protected:
    KirevoHy3GtfsTest()
        : ToolFixture(QStringLiteral("kirevo-hy3"))
    { }

    // The feed both as a folder and as a .zip: every run is made on each.
    QStringList writeFeed(const Tables &tables) const
    {
        // Clears the folder of an earlier feed first. Otherwise a table left out of the new one,
        // such as stops.txt in the missing-table case, would still be there from the case before.
        QDir(path(QStringLiteral("feed"))).removeRecursively();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(writeFolder(path(QStringLiteral("feed")), tables));
        EXPECT_TRUE(writeZip(path(QStringLiteral("feed.zip")), tables));
        // Relative names, which the tool resolves against its working directory. It repeats them
        // in its messages, so tests can compare whole lines without knowing the temporary path.
        return {QStringLiteral("feed"), QStringLiteral("feed.zip")};
    }
};

} // namespace

// Compares the whole listing, tabs included. t1 and t2 stop at the same four stops and count as
// one pattern with 2 trips; t3 runs the other way and makes a pattern of direction 1. The pole P1
// appears under its station's name, without the pole number.
TEST_F(KirevoHy3GtfsTest, ListShowsRoutesAndTheirStopPatterns)
{
    for (const QString &feed : writeFeed(sampleFeed())) {
        SCOPED_TRACE(feed.toStdString());
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--list")});
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.isEmpty());
        EXPECT_EQ(QString::fromUtf8(result.out),
            QStringLiteral("R1\t10\t中央駅～終点\t市営バス\t運賃 現金\n"
                           "\t方向 0\tパターン 1\t停留所 4\t中央駅 → 終点\t2 便\n"
                           "\t方向 1\tパターン 1\t停留所 4\t終点 → 中央駅\t1 便\n"));
    }
}

// Follows the fares from the feed through the written file into the table the board uses.
TEST_F(KirevoHy3GtfsTest, ImportWritesAFileTheBoardReads)
{
    for (const QString &feed : writeFeed(sampleFeed())) {
        SCOPED_TRACE(feed.toStdString());
        // Without this the .zip run could pass on the file that the folder run left.
        QFile::remove(path(QStringLiteral("10.hy3")));
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
            QStringLiteral("R1"), QStringLiteral("10.hy3")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.isEmpty());
        // The outward direction is written when no direction is given: four stops, six pairs, and
        // Z2 to Z4 without a fare.
        EXPECT_TRUE(QString::fromUtf8(result.out)
                        .contains(QStringLiteral("6 区間のうち運賃のない区間 1 件")))
            << result.out.toStdString();

        // Read back as route setting reads it, into the fare table.
        const FareFile::FileResult file = FareFile::readFile(path(QStringLiteral("10.hy3")));
        ASSERT_TRUE(file.ok());
        ASSERT_EQ(file.data.count, 4);
        ASSERT_FALSE(file.data.truncated);
        DataIo data;
        // Loads the records into the fare table, whose rows and fares count from 1, while the
        // records count from 0.
        data.loadRecords(file.data.records);
        const QString names[] = {QStringLiteral("中央駅"), QStringLiteral("南幸町"),
            QStringLiteral("北口"), QStringLiteral("終点")};
        // The fares to alight at a stop, by boarding stop. The last list reads: 250 from stop 1,
        // none from stop 2, which the file holds as 0, and 180 from stop 3.
        const std::vector<int> fares[] = {{}, {180}, {200, 180}, {250, 0, 180}};
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(data.row(n).StopName, names[n - 1]);
            EXPECT_EQ(data.row(n).TicketNo, n);
            for (int k = 1; k <= DataIo::FareCount; ++k) {
                // The list for stop n has n - 1 fares, so the test k < n also keeps the index
                // inside it. From k = n on, the row must hold 0 up to its last column.
                const int expected = k < n ? fares[n - 1][size_t(k - 1)] : 0;
                EXPECT_EQ(data.row(n).fare(k), expected) << "fare " << k;
            }
        }
        // The row after the fourth stays empty, so no record beyond the route's stops was loaded.
        EXPECT_TRUE(data.row(5).StopName.isEmpty());
    }
}

// The sample feed with GTFS-JP's child prices and Fares v2 IC products, a
// second non-adult category, and a cEMV product no kind takes.
Tables kindsFeed()
{
    Tables tables = sampleFeed();
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name,is_default_fare_category", "adult,大人,1",
            "child,小児,0", "senior,高齢者,0"});
    // Fares by category for the same fare IDs, so they follow the zone rules of the sample feed:
    // from stop 1 to stop 4 a child pays 130 and a senior 60 instead of the 250 of f250.
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,child,90", "f200,child,100",
            "f250,child,130", "f180,senior,60", "f200,senior,60", "f250,senior,60"});
    tables[QStringLiteral("fare_media.txt")]
        = table({"fare_media_id,fare_media_type", "ic,2", "emv,3"});
    // Three rows share one product ID and differ in category and medium. The one leg rule names no
    // area, so the product applies to the whole route: 170 by IC for adults, 85 for children.
    tables[QStringLiteral("fare_products.txt")]
        = table({"fare_product_id,rider_category_id,fare_media_id,amount,currency",
            "flat,adult,ic,170,JPY", "flat,child,ic,85,JPY", "flat,adult,emv,160,JPY"});
    tables[QStringLiteral("fare_leg_rules.txt")] = table({"leg_group_id,fare_product_id", "g,flat"});
    return tables;
}

// Makes two imports from one feed. The first takes seniors as the reduced category, for which
// there is no IC product; the second names no category and gets the child fares with all four
// kinds.
TEST_F(KirevoHy3GtfsTest, KindsOfFaresAreListedAndWrittenBesideTheFareFile)
{
    for (const QString &feed : writeFeed(kindsFeed())) {
        SCOPED_TRACE(feed.toStdString());
        const ToolRun list = run({QStringLiteral("gtfs"), feed, QStringLiteral("--list")});
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_TRUE(list.outText().startsWith(
            QStringLiteral("R1\t10\t中央駅～終点\t市営バス\t運賃 現金・IC・小児・小児IC\n")))
            << list.out.toStdString();
        // Fares that fit no kind are reported on stderr, yet the exit code stays 0.
        EXPECT_TRUE(list.errText().contains(QStringLiteral("媒体 \"emv\"（cEMV）の運賃 1 件")))
            << list.err.toStdString();

        // A kind file of an older route that the feed does not give must go.
        for (const char *name : {"10.hy3", "10.ic.hy3", "10.child.hy3", "10.childic.hy3"})
            QFile::remove(path(QString::fromLatin1(name)));
        // The senior run gives no child IC fares. If this old file stayed beside the new 10.hy3,
        // it would be taken for a kind of the new route.
        writeBytesForTest(path(QStringLiteral("10.childic.hy3")), "stale");
        const ToolRun senior = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
            QStringLiteral("R1"), QStringLiteral("--rider-category=senior"), QStringLiteral("10.hy3")});
        ASSERT_EQ(senior.exitCode, 0) << senior.err.toStdString();
        // The line with four kinds begins with this same text, so it is the check for the missing
        // 10.childic.hy3 below that shows the fourth kind was left out.
        EXPECT_TRUE(senior.outText().contains(QStringLiteral("運賃の種類 現金・IC・小児")))
            << senior.out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("10.child.hy3"))));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("10.childic.hy3"))));
        FareFile::FileResult child = FareFile::readFile(path(QStringLiteral("10.child.hy3")));
        ASSERT_TRUE(child.ok());
        // Index 3 is the fourth stop and fare 0 is boarding at the first. The value is 60, the
        // senior price of f250, and not the child's 130.
        EXPECT_EQ(child.data.records[3].fares[0], 60);

        // Writes over the files of the senior run, so the 130 expected below also shows that
        // 10.child.hy3 was replaced.
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
            QStringLiteral("R1"), QStringLiteral("10.hy3")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.outText().contains(QStringLiteral("運賃の種類 現金・IC・小児・小児IC")))
            << result.out.toStdString();
        // With the child category taken, the three senior prices (f180, f200, f250) have no kind
        // to go to and are counted in a notice.
        EXPECT_TRUE(result.errText().contains(QStringLiteral("区分 \"senior\" の運賃 3 件")))
            << result.err.toStdString();

        // Read back as route setting reads the kinds.
        const FareFile::FileResult cash = FareFile::readFile(path(QStringLiteral("10.hy3")));
        ASSERT_TRUE(cash.ok());
        // Starts from the path of the cash file, beside which the kind files lie, and hands over
        // the first count cash records.
        const FareKinds::LoadResult kinds = FareKinds::load(path(QStringLiteral("10.hy3")),
            std::span<const FareRecord>(cash.data.records.data(), size_t(cash.data.count)));
        EXPECT_TRUE(kinds.warnings.isEmpty()) << kinds.warnings.join(u'\n').toStdString();
        struct Expected
        {
            // The kind of fare table looked up in what was loaded.
            FareKinds::Kind kind;
            int firstToLast; // fare from stop 1 to stop 4
        };
        // 170 and 85 come from the flat IC product, 130 from the child price of f250.
        for (const Expected e : {Expected {FareKinds::Kind::Ic, 170},
                 Expected {FareKinds::Kind::ChildCash, 130}, Expected {FareKinds::Kind::ChildIc, 85}}) {
            SCOPED_TRACE(FareKinds::key(e.kind).toStdString());
            // Must be an ASSERT: the next line dereferences the table of this kind.
            ASSERT_TRUE(kinds.tables.has(e.kind));
            // at() counts rows from 0 and fare() counts boarding stops from 1, so this is stop 4
            // as reached from stop 1.
            EXPECT_EQ(kinds.tables.of(e.kind)->at(3).fare(1), e.firstToLast);
        }
    }
}

// "adult" is in the feed but is its default category; "nobody" is not in it. It takes the feed to
// find either out, so the exit code is 1 and not the 2 of a wrong command line, and the message
// lists the categories that would do.
TEST_F(KirevoHy3GtfsTest, ARiderCategoryThatIsNoChildsIsAUsageOfTheFeed)
{
    for (const QString &feed : writeFeed(kindsFeed())) {
        SCOPED_TRACE(feed.toStdString());
        for (const char *category : {"adult", "nobody"}) {
            // The value stands in an argument of its own here and behind "=" in the test above;
            // both forms have to be accepted.
            const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
                QStringLiteral("R1"), QStringLiteral("--rider-category"),
                QString::fromLatin1(category), QStringLiteral("10.hy3")});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.errText().contains(
                QStringLiteral("rider_categories.txt: 小児運賃にできる区分ではありません")))
                << result.err.toStdString();
            EXPECT_TRUE(result.errText().contains(QStringLiteral("区分: child・senior")));
        }
    }
}

// Puts options before and after --route and mixes the two ways to give a value. Direction 1 runs
// P4, P3, P2, P1, so records 0, 2 and 3 are P4, P2 and P1, the last two with their pole numbers
// kept.
TEST_F(KirevoHy3GtfsTest, DirectionPatternAndPoleNamesAsAsked)
{
    for (const QString &feed : writeFeed(sampleFeed())) {
        SCOPED_TRACE(feed.toStdString());
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--direction=1"),
            QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--pattern"),
            QStringLiteral("1"), QStringLiteral("--keep-pole-names"), QStringLiteral("back.hy3")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const FareFile::ReadResult read = FareFile::read(readFile(QStringLiteral("back.hy3")));
        // Must be an ASSERT, since the records are indexed up to 3 below.
        ASSERT_EQ(read.records.size(), 4u);
        EXPECT_EQ(read.records[0].name, QStringLiteral("終点"));
        EXPECT_EQ(read.records[2].name, QStringLiteral("南幸町2番乗り場"));
        EXPECT_EQ(read.records[3].name, QStringLiteral("中央駅１番のりば"));
        // Only Z4 to Z2 has a fare in this direction.
        EXPECT_EQ(read.records[2].fares[0], 200);
        // Z4 to Z1 has no rule. The rule for Z1 to Z4 is not used backwards, so the fare is 0 and
        // not 250.
        EXPECT_EQ(read.records[3].fares[0], 0);
        EXPECT_TRUE(QString::fromUtf8(result.out)
                        .contains(QStringLiteral("6 区間のうち運賃のない区間 5 件")));
    }
}

TEST_F(KirevoHy3GtfsTest, ErrorsNameFeedTableLineAndColumnAndLeaveTheOutputAlone)
{
    struct Case
    {
        // Shown when a check fails, to tell the cases apart.
        const char *what;
        Tables tables;
        QStringList options; // after FEED
        QString where; // what the one stderr line must hold after "FEED: "
    };
    Tables noStops = sampleFeed();
    noStops.erase(QStringLiteral("stops.txt"));
    Tables noColumn = sampleFeed();
    noColumn[QStringLiteral("stop_times.txt")] = table({"trip_id,stop_id", "t1,P1"});
    Tables badPrice = sampleFeed();
    badPrice[QStringLiteral("fare_attributes.txt")].replace("f200,200,", "f200,200.5,");
    Tables dollars = sampleFeed();
    dollars[QStringLiteral("fare_attributes.txt")].replace("f250,250,JPY", "f250,250,USD");
    Tables badSequence = sampleFeed();
    badSequence[QStringLiteral("stop_times.txt")].replace("P3,3", "P3,x");
    // One stop more than the 301 that the message must name as the limit.
    Tables longRoute = GtfsFixture::lineFeed(302);
    longRoute[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f,200,JPY"});
    // The number of stops is within 301 here, but the last of 152 stops has 151 before it, one
    // more than the 150 fares of a row.
    Tables wideRoute = GtfsFixture::lineFeed(152);
    wideRoute[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f,200,JPY"});
    const QStringList route
        = {QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("out.hy3")};
    const Case cases[] = {
        {"missing table", noStops, route, QStringLiteral("stops.txt: 必要な表がありません")},
        {"missing column", noColumn, route, QStringLiteral("stop_times.txt: 列 stop_sequence: ")},
        {"price not whole yen", badPrice, route,
            QStringLiteral("fare_attributes.txt:3: 列 price: ")},
        {"currency not yen", dollars, route,
            QStringLiteral("fare_attributes.txt:4: 列 currency_type: ")},
        {"stop_sequence not a number", badSequence, route,
            QStringLiteral("stop_times.txt:4: 列 stop_sequence: ")},
        {"more than 301 stops", longRoute, route, QStringLiteral("301")},
        {"more than 150 boarding stops for a row", wideRoute, route, QStringLiteral("150")},
        {"unknown route", sampleFeed(),
            {QStringLiteral("--route"), QStringLiteral("R9"), QStringLiteral("out.hy3")},
            QStringLiteral("\"R9\"")},
        {"no such pattern", sampleFeed(),
            {QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--pattern"),
                QStringLiteral("2"), QStringLiteral("out.hy3")},
            QStringLiteral("パターン 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &feed : writeFeed(c.tables)) {
            SCOPED_TRACE(feed.toStdString());
            // Written again before every run, so that a changed or emptied output file shows
            // whichever run did it.
            writeFile(QStringLiteral("out.hy3"), "previous route");
            const ToolRun result = run(QStringList {QStringLiteral("gtfs"), feed} + c.options);
            // 1 and not 2, even for an unknown route or pattern: the command line is well formed,
            // and the feed decides.
            EXPECT_EQ(result.exitCode, 1);
            // One newline means one message, with no usage text or follow-up errors after it.
            EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
            const QString err = QString::fromUtf8(result.err);
            EXPECT_TRUE(err.startsWith(QStringLiteral("kirevo-hy3: %1: ").arg(feed)))
                << result.err.toStdString();
            EXPECT_TRUE(err.contains(c.where)) << result.err.toStdString();
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_EQ(readFile(QStringLiteral("out.hy3")), QByteArray("previous route"));
        }
    }
}

// Three failures to open a file: a feed that does not exist, one that is no archive, and an output
// path whose folder is missing. Each has to give one line naming the file and exit code 1.
TEST_F(KirevoHy3GtfsTest, FeedsThatCannotBeOpened)
{
    writeFile(QStringLiteral("junk.zip"), "this is no zip archive");
    const struct
    {
        QString feed;
        const char *messagePart;
    } cases[] = {
        {QStringLiteral("none.zip"), "ありません"},
        {QStringLiteral("junk.zip"), "zip"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feed.toStdString());
        const ToolRun result = run({QStringLiteral("gtfs"), c.feed, QStringLiteral("--list")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.count('\n'), 1);
        EXPECT_TRUE(result.err.startsWith("kirevo-hy3: " + c.feed.toUtf8() + ": "))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.messagePart)) << result.err.toStdString();
    }

    // A good feed this time, so that the output path is the one thing left to fail.
    writeFeed(sampleFeed());
    const ToolRun unwritable = run({QStringLiteral("gtfs"), QStringLiteral("feed.zip"),
        QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("no/such/out.hy3")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err.count('\n'), 1);
    EXPECT_TRUE(unwritable.err.contains("no/such/out.hy3")) << unwritable.err.toStdString();
    EXPECT_TRUE(unwritable.out.isEmpty());
}

// Wrong command lines give exit code 2 and the usage on stderr; asking for help gives 0 and the
// usage on stdout.
TEST_F(KirevoHy3GtfsTest, WrongCommandLinesExitWithUsage)
{
    // The feed is valid, so a refusal below can come from the arguments alone.
    writeFeed(sampleFeed());
    const QString feed = QStringLiteral("feed");
    // Among these, direction 2 is outside 0 and 1, and pattern 0 is wrong because patterns count
    // from 1. --list takes neither a route nor an output file, and an import takes exactly one.
    const QStringList wrong[] = {
        {QStringLiteral("gtfs")},
        {QStringLiteral("gtfs"), feed},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--route")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--route"), QStringLiteral("R1")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--route"), QStringLiteral("R1"),
            QStringLiteral("--direction"), QStringLiteral("2"), QStringLiteral("o.hy3")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--route"), QStringLiteral("R1"),
            QStringLiteral("--pattern=0"), QStringLiteral("o.hy3")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--list"), QStringLiteral("--route"),
            QStringLiteral("R1")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--list"), QStringLiteral("o.hy3")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--lst")},
        {QStringLiteral("gtfs"), feed, QStringLiteral("--route"), QStringLiteral("R1"),
            QStringLiteral("a.hy3"), QStringLiteral("b.hy3")},
    };
    for (const QStringList &arguments : wrong) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("kirevo-hy3 gtfs FEED --list")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("o.hy3"))));

    // Help works both without a command and behind one that is otherwise incomplete.
    for (const QStringList &asking : {QStringList {QStringLiteral("--help")},
             QStringList {QStringLiteral("gtfs"), feed, QStringLiteral("--help")}}) {
        const ToolRun help = run(asking);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.contains("kirevo-hy3 gtfs FEED --list"));
        EXPECT_TRUE(help.out.contains("kirevo-hy3 gtfs FEED --route ID"));
        EXPECT_TRUE(help.out.contains("--keep-pole-names"));
        EXPECT_TRUE(help.err.isEmpty());
    }
}

// Reads through GtfsArchive in this process, because the test sets a small cap of its own. The
// same checks run on a folder, a .zip and a .zip whose tables lie in a subfolder.
TEST_F(KirevoHy3GtfsTest, ArchiveReadsTablesUpToItsCap)
{
    Tables tables = sampleFeed();
    tables[QStringLiteral("big.txt")] = QByteArray(5000, 'x');
    ASSERT_TRUE(writeFolder(path(QStringLiteral("feed")), tables));
    ASSERT_TRUE(writeZip(path(QStringLiteral("feed.zip")), tables));
    // A feed zipped with its folder is read from that folder.
    ASSERT_TRUE(writeZip(path(QStringLiteral("nested.zip")), tables, "gtfs-jp/"));
    for (const char *feed : {"feed", "feed.zip", "nested.zip"}) {
        SCOPED_TRACE(feed);
        GtfsArchive archive;
        QString error;
        ASSERT_TRUE(archive.open(path(QString::fromUtf8(feed)), error)) << error.toStdString();
        // The cap is the largest size still accepted: 5000 bytes pass here and are refused at 4999
        // below.
        archive.setMaxTableBytes(5000);
        const Drained stops = drain(archive.table(QStringLiteral("stops.txt")));
        EXPECT_TRUE(stops.found);
        EXPECT_TRUE(stops.error.isEmpty());
        EXPECT_EQ(stops.bytes, tables[QStringLiteral("stops.txt")]);
        EXPECT_EQ(drain(archive.table(QStringLiteral("big.txt"))).bytes.size(), 5000);
        // A table the feed lacks is reported through found.
        EXPECT_FALSE(archive.table(QStringLiteral("shapes.txt")).found);

        // Highly compressible bytes beyond the cap: refused, not read on.
        archive.setMaxTableBytes(4999);
        // drain() keeps what came before an error, so empty bytes mean that the refusal came
        // before the first piece was handed out.
        const Drained big = drain(archive.table(QStringLiteral("big.txt")));
        EXPECT_TRUE(big.found);
        EXPECT_TRUE(big.bytes.isEmpty());
        EXPECT_TRUE(big.error.contains(QStringLiteral("4999 バイト"))) << big.error.toStdString();
    }
}

// Checks two limits: a single value may not pass 64 KiB, and a message quotes at most 60
// characters of a value. Without the first, a small .zip could fill the memory; without the
// second, one error could print tens of thousands of characters.
TEST_F(KirevoHy3GtfsTest, AZipBombStopsAtItsFirstOverlongValueAndMessagesQuoteExcerpts)
{
    // A few MiB of '0' after a row's start, which deflate packs into a few
    // KiB: read on, the tool would hold all of it.
    Tables bomb = sampleFeed();
    bomb[QStringLiteral("stop_times.txt")]
        = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
          "t1,07:00:00,07:00:00,P1,"
        + QByteArray(3 << 20, '0') + "\n";
    // Values under the cap that a message quotes.
    const QByteArray longStop(60000, 'Q');
    Tables unknownStop = sampleFeed();
    unknownStop[QStringLiteral("stop_times.txt")].replace(",P3,3", "," + longStop + ",3");
    // Comes from the command line and not from the feed, so the cap on table values does not apply
    // although 70000 is more than 64 KiB; the message must still shorten it.
    const QString longRoute(70000, u'R');

    struct Case
    {
        const char *what;
        Tables tables;
        QStringList options;
        QString where;
    };
    const QStringList route
        = {QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("out.hy3")};
    const Case cases[] = {
        {"a value beyond the cap", bomb, route,
            QStringLiteral("stop_times.txt:2: 列 stop_sequence: 値が長すぎます（64 KiB まで）")},
        {"the bomb while listing", bomb, {QStringLiteral("--list")},
            QStringLiteral("stop_times.txt:2: 列 stop_sequence: 値が長すぎます")},
        {"a long unknown stop", unknownStop, route,
            QStringLiteral("stop_times.txt:4: 列 stop_id: stops.txt にない停留所です: \"")
                + QString(60, u'Q') + QStringLiteral("…\"")},
        {"a long unknown route", sampleFeed(),
            {QStringLiteral("--route"), longRoute, QStringLiteral("out.hy3")},
            QStringLiteral("\"") + QString(60, u'R') + QStringLiteral("…\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &feed : writeFeed(c.tables)) {
            SCOPED_TRACE(feed.toStdString());
            writeFile(QStringLiteral("out.hy3"), "previous route");
            const ToolRun result = run(QStringList {QStringLiteral("gtfs"), feed} + c.options);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err.count('\n'), 1);
            // Cut to 400 bytes so that a failure of this very limit does not flood the test log.
            EXPECT_TRUE(QString::fromUtf8(result.err).contains(c.where))
                << result.err.left(400).toStdString();
            // The tool's name, the feed, the place and a short message.
            EXPECT_LT(result.err.size(), 300);
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_EQ(readFile(QStringLiteral("out.hy3")), QByteArray("previous route"));
        }
    }
    // The last case wrote the plain sample feed over feed.zip, so the bomb has to be written again
    // before it is measured.
    writeFeed(bomb);
    EXPECT_LT(QFileInfo(path(QStringLiteral("feed.zip"))).size(), 64 * 1024); // a bomb indeed
}

namespace {

// The sample route with the operator's readings (GTFS-JP v1) and headsigns.
Tables feedWithReadings()
{
    Tables tables = sampleFeed();
    // The trips of direction 0 share one headsign and t3 has none, which gives the listing a
    // pattern with a headsign and one without.
    tables[QStringLiteral("trips.txt")]
        = table({"route_id,service_id,trip_id,direction_id,trip_headsign",
            "R1,平日,t1,0,北口経由終点行", "R1,平日,t2,0,北口経由終点行", "R1,平日,t3,1,"});
    // The original text itself serves as the key. 終点 has no row, so it must be announced without a
    // reading, and the English row for 北口 must not be taken for one.
    tables[QStringLiteral("translations.txt")]
        = table({"trans_id,lang,translation", "中央駅,ja-Hrkt,ちゅうおうえき",
            "南幸町2番乗り場,ja-Hrkt,みなみさいわいちょう2ばんのりば", "北口,ja-Hrkt,きたぐち",
            "北口,en,North Exit", "北口経由終点行,ja-Hrkt,きたぐちけいゆしゅうてんゆき"});
    return tables;
}

} // namespace

// Checks the announcement file entry by entry, then the headsigns in the listing.
TEST_F(KirevoHy3GtfsTest, AnnouncementsAreWrittenWithTheFeedsReadings)
{
    // Four stops give three entries, as the first stop is not announced. The first entry also
    // names the destination. The pole number is dropped from the name and from its reading alike,
    // so 南幸町2番乗り場 becomes 南幸町《みなみさいわいちょう》. The last entry differs in its wording and has 2 as its
    // sound flag.
    const QList<TapeEntry> expected = {
        {QStringLiteral("このバスは、｜北口経由終点《きたぐちけいゆしゅうてん》行きです。"
                        "次は、｜南幸町《みなみさいわいちょう》です。"),
            1, 1},
        {QStringLiteral("次は、｜北口《きたぐち》です。"), 1, 1},
        {QStringLiteral("次は、終点、終点です。"), 1, 2},
    };
    for (const QString &feed : writeFeed(feedWithReadings())) {
        SCOPED_TRACE(feed.toStdString());
        QFile::remove(path(QStringLiteral("10tp.csv")));
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
            QStringLiteral("R1"), QStringLiteral("--announcements"), QStringLiteral("10tp.csv"),
            QStringLiteral("10.hy3")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.outText().contains(QStringLiteral("放送用データ 3 件: 10tp.csv")))
            << result.out.toStdString();
        // Compares parsed entries and not raw bytes; on a mismatch the PrintTo above shows their
        // text and flags.
        const TapeFile::Result tape = TapeFile::read(readFile(QStringLiteral("10tp.csv")));
        ASSERT_TRUE(tape.ok()) << tape.error.toStdString();
        EXPECT_EQ(tape.entries, expected);
        // The fare file must be written in the same run, with its four stops.
        EXPECT_EQ(FareFile::readFile(path(QStringLiteral("10.hy3"))).data.count, 4);

        // The list names the headsign of each pattern that has one.
        const ToolRun list = run({QStringLiteral("gtfs"), feed, QStringLiteral("--list")});
        EXPECT_EQ(list.outText(),
            QStringLiteral(
                "R1\t10\t中央駅～終点\t市営バス\t運賃 現金\n"
                "\t方向 0\tパターン 1\t停留所 4\t中央駅 → 終点\t2 便\t行先 北口経由終点行\n"
                "\t方向 1\tパターン 1\t停留所 4\t終点 → 中央駅\t1 便\n"));
    }
}

// A reading that cannot be encoded stops the import before either output is touched, so fares and
// announcements of different routes do not end up side by side.
TEST_F(KirevoHy3GtfsTest, AnnouncementsThatCannotBeWrittenLeaveBothFilesAlone)
{
    Tables tables = feedWithReadings();
    tables[QStringLiteral("translations.txt")]
        = table({"trans_id,lang,translation", "北口,ja-Hrkt,きたぐち", "北口,ja-Hrkt,ゔきた"});
    const QStringList feeds = writeFeed(tables);
    writeFile(QStringLiteral("10.hy3"), "old fares");
    writeFile(QStringLiteral("10tp.csv"), "old tape");
    const ToolRun result = run(
        {QStringLiteral("gtfs"), feeds.front(), QStringLiteral("--route"), QStringLiteral("R1"),
            QStringLiteral("--announcements=10tp.csv"), QStringLiteral("10.hy3")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errText().startsWith(
        QStringLiteral("kirevo-hy3: feed: translations.txt:3: 列 translation: 読みに Shift-JIS "
                       "で表せない文字「ゔ」")))
        << result.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("10.hy3")), "old fares");
    EXPECT_EQ(readFile(QStringLiteral("10tp.csv")), "old tape");
}

// Either both files are replaced or neither is. The paths fail in different ways: one lies in a
// folder that does not exist, the other is itself a folder.
TEST_F(KirevoHy3GtfsTest, AnAnnouncementFileTheDiskRefusesLeavesTheFareFileAsItWas)
{
    // The fare file could be written; the announcement file, second, cannot.
    const QStringList feeds = writeFeed(feedWithReadings());
    // A folder under the output's name cannot be replaced by a file, which makes the write fail
    // even for a user with full rights.
    QDir(dir.path()).mkdir(QStringLiteral("folder.csv"));
    const struct
    {
        const char *announcements;
        const char *reason;
    } cases[] = {
        {"missing/10tp.csv", "missing/10tp.csv: 書き込めません: No such file or directory"},
        {"folder.csv", "folder.csv: 書き込めません: Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.announcements);
        writeFile(QStringLiteral("10.hy3"), "old fares");
        const ToolRun result = run({QStringLiteral("gtfs"), feeds.front(),
            QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--announcements"),
            QString::fromUtf8(c.announcements), QStringLiteral("10.hy3")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errText(),
            QStringLiteral("kirevo-hy3: %1。どのファイルも元のままです\n")
                .arg(QString::fromUtf8(c.reason)));
        EXPECT_EQ(readFile(QStringLiteral("10.hy3")), "old fares");
        EXPECT_TRUE(result.out.isEmpty());
        // Nor a new file beside it.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }
}

// The board shows three digits, so 1640 appears as 640. That is a notice and no error: the exit
// code is 0 and the file is written.
TEST_F(KirevoHy3GtfsTest, AFareTheBoardCannotShowWholeIsSaidButWritten)
{
    // Two stops make a single pair, so the notice must count exactly one fare and can name its two
    // stops.
    Tables tables = GtfsFixture::lineFeed(2);
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f,1640,JPY"});
    for (const QString &feed : writeFeed(tables)) {
        SCOPED_TRACE(feed.toStdString());
        const ToolRun result = run({QStringLiteral("gtfs"), feed, QStringLiteral("--route"),
            QStringLiteral("R1"), QStringLiteral("1.hy3")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errText(),
            QStringLiteral("kirevo-hy3: %1: 注意: 運賃表示は 3 けたです。999 円を超える運賃が 1 "
                           "区間あり、下 3 けたしか表示されません（停留所1 → 停留所2 の 1640 "
                           "円は「640」）\n")
                .arg(feed));
        EXPECT_EQ(FareFile::readFile(path(QStringLiteral("1.hy3"))).data.count, 2);
    }
}

// These combinations can be refused without looking into the feed, so they give exit code 2 and no
// file is written.
TEST_F(KirevoHy3GtfsTest, AnnouncementOptionsThatMakeNoSenseAreUsageErrors)
{
    const QStringList feeds = writeFeed(sampleFeed());
    const QString feed = feeds.front();
    // In the last case "x" and "./x" are spelled differently but name one file, and neither exists
    // yet, so comparing the two texts would not be enough to refuse them.
    const struct
    {
        const char *name;
        // What follows "gtfs" on the command line.
        QStringList args;
        QString reason;
    } cases[] = {
        {"with --list",
            {feed, QStringLiteral("--list"), QStringLiteral("--announcements"),
                QStringLiteral("a.csv")},
            QStringLiteral("--list は")},
        {"without a file",
            {feed, QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("o.hy3"),
                QStringLiteral("--announcements")},
            QStringLiteral("--announcements に放送用データのファイル名がありません")},
        {"both on stdout",
            {feed, QStringLiteral("--route"), QStringLiteral("R1"),
                QStringLiteral("--announcements"), QStringLiteral("-"), QStringLiteral("-")},
            QStringLiteral("両方を標準出力には書けません")},
        {"one file for both",
            {feed, QStringLiteral("--route"), QStringLiteral("R1"),
                QStringLiteral("--announcements"), QStringLiteral("x"), QStringLiteral("./x")},
            QStringLiteral("同じファイルは使えません")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = run(QStringList {QStringLiteral("gtfs")} + c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errText().contains(c.reason)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
    // The case without an announcement file does name a fare file; it must not appear either.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.hy3"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
}
