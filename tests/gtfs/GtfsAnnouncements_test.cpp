/*
 * Checks the announcements made from a GTFS feed: one spoken line for each stop after the first,
 * with kana readings as ruby. Tests of a whole list start from readingFeed, replace or add tables,
 * and pass them to build, which loads the feed and then makes the list for the first pattern of
 * its first route. Built keeps faults of loading and of building apart, so loadError is looked at
 * before result. Good lists are compared as entries and also as Shift-JIS bytes, which TapeFile
 * must read back to the same entries.
 */
#include <gtest/gtest.h>

#include "GtfsFixture.h"
#include "gtfs/GtfsAnnouncements.h"

#include "platform/Cp932.h"
#include "speech/TapeFile.h"

#include <ostream>

// Entries in a failure message as the file would hold them.
static void PrintTo(const TapeEntry &entry, std::ostream *os)
{
    *os << '{' << entry.Text.toStdString() << ", " << entry.StepFlag << ", " << entry.SoundFlag
        << '}';
}

namespace {

using GtfsFixture::table;
using GtfsFixture::Tables;

// A route whose names the voice misreads without the feed's readings: a
// station with a numbered pole, a pole name with its number, and a
// headsign that names the terminus with 行き.
Tables readingFeed()
{
    // The headsign is the last stop's name with 行き behind it, so its reading can be found through
    // that stop. There is no translations table here; tests that need readings add one.
    return Tables {
        {QStringLiteral("stops.txt"),
            table({"stop_id,stop_name,parent_station", "ST1,中央駅,", "P1,中央駅１番のりば,ST1",
                "P2,母恋駅前,", "P3,港南町２番のりば,", "P4,祝津,"})},
        {QStringLiteral("routes.txt"), table({"route_id,route_short_name", "R1,10"})},
        {QStringLiteral("trips.txt"),
            table({"route_id,service_id,trip_id,direction_id,trip_headsign",
                "R1,平日,t1,0,祝津行き"})},
        {QStringLiteral("stop_times.txt"),
            table({"trip_id,stop_id,stop_sequence", "t1,P1,1", "t1,P2,2", "t1,P3,3", "t1,P4,4"})},
        {QStringLiteral("fare_attributes.txt"),
            table({"fare_id,price,currency_type", "f,200,JPY"})},
    };
}

// GTFS-JP v1: a translation is keyed by the text itself.
QByteArray translationsV1()
{
    // No row is keyed by 祝津行き, the headsign as it stands, so its reading is found only through 祝津,
    // once 行き is taken off. The English rows must not be taken for readings.
    return table({"trans_id,lang,translation", "中央駅,ja-Hrkt,ちゅうおうえき",
        "母恋駅前,ja-Hrkt,ぼこいえきまえ", "母恋駅前,en,Bokoi Station",
        "港南町２番のりば,ja-Hrkt,こうなんちょう２ばんのりば", "祝津,ja-Hrkt,しゅくづ",
        "祝津,en,Shukutsu"});
}

// v2: by stop_id or by the value, with rows of other tables and languages.
QByteArray translationsV2()
{
    // ST1, P2 and P3 are found by record_id, and 祝津 by field_value with record_id left empty. P2's
    // row writes ja-hrkt in small letters, so the language has to match whatever its case.
    return table({"table_name,field_name,language,translation,record_id,record_sub_id,field_value",
        "stops,stop_name,ja-Hrkt,ちゅうおうえき,ST1,,",
        "stops,stop_name,ja-hrkt,ぼこいえきまえ,P2,,", "stops,stop_name,en,Bokoi Station,P2,,",
        "stops,stop_name,ja-Hrkt,こうなんちょう２ばんのりば,P3,,",
        "stops,stop_name,ja-Hrkt,しゅくづ,,,祝津", "agency,agency_name,ja-Hrkt,しえいばす,A1,,"});
}

struct Built
{
    GtfsFeed feed;
    GtfsAnnouncements::Result result;
    std::optional<GtfsTable::Error> loadError;
};

Built build(const Tables &tables)
{
    Built built;
    // Readings have to be asked for here, as a load for routes and fares alone leaves the
    // translations unread.
    built.loadError
        = built.feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesFaresAndReadings);
    // After a failed load there may be no route to take, so result stays as it was constructed.
    if (!built.loadError)
        built.result
            = GtfsAnnouncements::build(built.feed, built.feed.routes.at(0).patterns.at(0), false);
    return built;
}

} // namespace

TEST(GtfsAnnouncements, OneLinePerStopWithTheReadingsOfEitherLayoutAsRuby)
{
    // The first entry gives the destination together with the next stop, so four stops make three
    // entries. ｜ marks where the ruby's base begins, and 《》 holds the reading. A pole number is
    // dropped from both: 港南町２番のりば with こうなんちょう２ばんのりば becomes 港南町《こうなんちょう》. The last entry adds 終点
    // and has SoundFlag 2 where the others have 1.
    const struct
    {
        const char *name;
        QByteArray translations; // empty: the feed has none
        QList<TapeEntry> expected;
    } cases[] = {
        {"v1", translationsV1(),
            {{QStringLiteral("このバスは、｜祝津《しゅくづ》行きです。次は、｜母恋駅前《ぼこいえき"
                             "まえ》です。"),
                 1, 1},
                {QStringLiteral("次は、｜港南町《こうなんちょう》です。"), 1, 1},
                {QStringLiteral("次は、終点、｜祝津《しゅくづ》です。"), 1, 2}}},
        {"v2", translationsV2(),
            {{QStringLiteral("このバスは、｜祝津《しゅくづ》行きです。次は、｜母恋駅前《ぼこいえき"
                             "まえ》です。"),
                 1, 1},
                {QStringLiteral("次は、｜港南町《こうなんちょう》です。"), 1, 1},
                {QStringLiteral("次は、終点、｜祝津《しゅくづ》です。"), 1, 2}}},
        {"no translations", {},
            {{QStringLiteral("このバスは、祝津行きです。次は、母恋駅前です。"), 1, 1},
                {QStringLiteral("次は、港南町です。"), 1, 1},
                {QStringLiteral("次は、終点、祝津です。"), 1, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tables tables = readingFeed();
        // Without translations the key is left out, so the feed lacks the table instead of having
        // an empty one.
        if (!c.translations.isEmpty())
            tables[QStringLiteral("translations.txt")] = c.translations;
        const Built built = build(tables);
        ASSERT_FALSE(built.loadError) << built.loadError->text().toStdString();
        ASSERT_FALSE(built.result.error) << built.result.error->text().toStdString();
        EXPECT_EQ(built.result.entries, c.expected);

        // The file is what the player reads back, in Shift-JIS with CR LF.
        const TapeFile::Result read = TapeFile::read(built.result.bytes);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.entries, c.expected);
        EXPECT_TRUE(built.result.bytes.endsWith("\r\n"));
        // Three entries and three line ends: the file has neither a heading nor a blank line.
        EXPECT_EQ(Cp932::decode(built.result.bytes).count(QStringLiteral("\r\n")), 3);
    }
}

TEST(GtfsAnnouncements, TheDestinationComesFromTheHeadsignWithItsOwnReading)
{
    Tables tables = readingFeed();
    // The comma makes quotes necessary in the CSV, both here and in the key of the translation.
    // This headsign does not end in 行き, so the announcement has to add it.
    tables[QStringLiteral("trips.txt")]
        = table({"route_id,service_id,trip_id,trip_headsign", "R1,平日,t1,\"七色温泉郷, 港経由\""});
    tables[QStringLiteral("translations.txt")] = table(
        {"trans_id,lang,translation", "\"七色温泉郷, 港経由\",ja-Hrkt,なないろおんせんきょう"});
    // The new translations table holds only the headsign's row, so 母恋駅前 is announced without ruby.
    // The reading covers the headsign's whole text, including what follows the comma.
    const Built built = build(tables);
    ASSERT_FALSE(built.loadError) << built.loadError->text().toStdString();
    ASSERT_FALSE(built.result.error) << built.result.error->text().toStdString();
    EXPECT_EQ(built.result.entries.at(0).Text,
        QStringLiteral("このバスは、｜七色温泉郷, "
                       "港経由《なないろおんせんきょう》行きです。次は、母恋駅前です。"));
    // A comma in the text quotes it in the file.
    EXPECT_TRUE(Cp932::decode(built.result.bytes)
                    .startsWith(QStringLiteral("\"このバスは、｜七色温泉郷, 港経由")));
    // The quotes belong to the file's format, and reading takes them off again.
    EXPECT_EQ(TapeFile::read(built.result.bytes).entries, built.result.entries);
}

TEST(GtfsAnnouncements, AHeadsignOfOnlyGoingNamesTheLastStop)
{
    // A headsign with no place before its 行き says nothing of where the
    // bus goes: the terminus is named as for a trip without a headsign.
    for (const char *headsign : {"行き", "行", " 行き ", ""}) {
        SCOPED_TRACE(headsign);
        Tables tables = readingFeed();
        // The row is joined by hand so that the blanks around 行き and the empty field reach the
        // loader as they are.
        tables[QStringLiteral("trips.txt")]
            = QByteArray("route_id,service_id,trip_id,trip_headsign\n"
                         "R1,平日,t1,")
            + headsign + "\n";
        const Built built = build(tables);
        ASSERT_FALSE(built.loadError) << built.loadError->text().toStdString();
        ASSERT_FALSE(built.result.error) << built.result.error->text().toStdString();
        EXPECT_EQ(built.result.entries.at(0).Text,
            QStringLiteral("このバスは、祝津行きです。次は、母恋駅前です。"));
    }
}

TEST(GtfsAnnouncements, WhatShiftJisCannotHoldIsAnErrorAtItsRowNeverAQuestionMark)
{
    // Lines count from 1 with the heading as the first, so P3, the third stop, is at stops.txt:4.
    // 𠮷 takes two UTF-16 units, and the message must show the whole character. Code page 932 has
    // the katakana ヴ but no hiragana ゔ, and its wave mark is U+FF5E, not the U+301C used here.
    const struct
    {
        const char *name;
        const char *table;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"a stop name", "stops.txt",
            table({"stop_id,stop_name", "P1,中央駅", "P2,母恋駅前", "P3,𠮷野町", "P4,祝津"}),
            QStringLiteral("stops.txt:4: 列 stop_name: 停留所名に Shift-JIS で表せない文字「𠮷」")},
        {"a reading", "translations.txt",
            table({"trans_id,lang,translation", "祝津,ja-Hrkt,しゅくづ",
                "母恋駅前,ja-Hrkt,ゔぉこい"}),
            QStringLiteral(
                "translations.txt:3: 列 translation: 読みに Shift-JIS で表せない文字「ゔ」")},
        {"a headsign", "trips.txt",
            table({"route_id,service_id,trip_id,trip_headsign", "R1,平日,t1,〜祝津〜"}),
            QStringLiteral("trips.txt:2: 列 trip_headsign: 行先に Shift-JIS で表せない文字「〜」")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tables tables = readingFeed();
        tables[QString::fromLatin1(c.table)] = c.bytes;
        const Built built = build(tables);
        // Loading accepts these texts. The fault comes up only when the announcements are made,
        // since those have to fit into Shift-JIS.
        ASSERT_FALSE(built.loadError) << built.loadError->text().toStdString();
        ASSERT_TRUE(built.result.error);
        // Only the start is compared, so the message may go on after the character it names.
        EXPECT_TRUE(built.result.error->text().startsWith(c.expected))
            << built.result.error->text().toStdString();
        // An error comes without bytes, so no partial list can be saved by mistake.
        EXPECT_TRUE(built.result.bytes.isEmpty());
    }
}

TEST(GtfsAnnouncements, RubyOnlyWhereItSaysSomething)
{
    // The base comes back unchanged when the reading is empty or equal to it, and when either text
    // holds a ruby mark of its own: the 》 in ぼ《こ》い would close the ruby early, and ｜母恋 would begin
    // with two bars.
    const struct
    {
        QString base, reading, expected;
    } cases[] = {
        {QStringLiteral("母恋駅前"), QStringLiteral("ぼこいえきまえ"),
            QStringLiteral("｜母恋駅前《ぼこいえきまえ》")},
        {QStringLiteral("母恋駅前"), QString(), QStringLiteral("母恋駅前")},
        {QStringLiteral("さくら"), QStringLiteral("さくら"), QStringLiteral("さくら")},
        {QStringLiteral("母恋"), QStringLiteral("ぼ《こ》い"), QStringLiteral("母恋")},
        {QStringLiteral("｜母恋"), QStringLiteral("ぼこい"), QStringLiteral("｜母恋")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GtfsAnnouncements::withRuby(c.base, c.reading), c.expected)
            << c.base.toStdString();
}

TEST(GtfsFeed, TranslationsWithoutTheirColumnsAreAFaultAtTheTable)
{
    // The heading has the v2 columns table_name and field_name but no language, without which a
    // reading cannot be told from a translation. The fault lies in the heading and not in a row,
    // so the message has no line number.
    Tables tables = readingFeed();
    tables[QStringLiteral("translations.txt")]
        = table({"table_name,field_name,translation", "stops,stop_name,x"});
    GtfsFeed feed;
    const auto error
        = feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesFaresAndReadings);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("translations.txt: 列 language: 必要な列がありません"));
    // Without readings asked for, the table is not read at all.
    EXPECT_FALSE(feed.load(GtfsFixture::source(tables), GtfsFeed::Tables::RoutesAndFares));
}
