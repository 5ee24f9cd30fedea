/*
 * Checks which fares are too long for a three-digit display, how such a fare is shown there and
 * what advice text a route gets. Short stop lists are turned into both route rows and file
 * records, and the search must give the same count, first and highest fare for the two forms. The
 * advice is then built from the rows and compared as a whole sentence.
 */
#include <gtest/gtest.h>

#include "faredata/DataIo.h"
#include "faredata/FareDigits.h"

#include <QString>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A stop in brief, listing just the fares that matter to a case.
struct Stop
{
    QString name;
    qint16 ticket = 0;
    std::vector<std::pair<int, qint16>> fares; // (ticket number, fare); the rest 0
};

std::vector<FareRow> rowsOf(const std::vector<Stop> &stops)
{
    std::vector<FareRow> rows;
    for (const Stop &s : stops) {
        FareRow row;
        row.StopName = s.name;
        row.TicketNo = s.ticket;
        // Ticket numbers count from 1 and Fares from 0, so ticket 150 goes to index 149; a ticket
        // of 0 would index outside the table.
        for (const auto &[k, yen] : s.fares)
            row.Fares[size_t(k - 1)] = yen;
        rows.push_back(row);
    }
    return rows;
}

// Built through rowsOf(), so both forms hold the same fares and a differing result must come from
// the search.
std::vector<FareRecord> recordsOf(const std::vector<Stop> &stops)
{
    std::vector<FareRecord> records;
    for (const FareRow &row : rowsOf(stops))
        records.push_back({row.StopName, row.TicketNo, row.Fares});
    return records;
}

// The expected fares read as record, ticket, yen, with records counted from 1: {2, 1, 1000} is the
// second stop, ticket 1, 1000 yen. With a count of 0 the two fares are not compared and the advice
// is empty.
struct Case
{
    const char *name;
    std::vector<Stop> stops;
    qsizetype count;
    FareDigits::Fare first; // when count > 0
    FareDigits::Fare highest;
    QString advice; // for route 7
};

} // namespace

TEST(FareDigitsTest, ShownTextIsTheLastThreeDigits)
{
    // A cut fare keeps its zeros, 1005 giving "005", while a short one is not padded, 85 staying
    // "85". 32767 is the largest value a qint16 fare can hold.
    const std::pair<int, const char *> cases[]
        = {{1640, "640"}, {1005, "005"}, {1000, "000"}, {999, "999"}, {32767, "767"}, {85, "85"}};
    for (const auto &[yen, shown] : cases)
        EXPECT_EQ(FareDigits::shownText(yen), QString::fromLatin1(shown)) << yen;
}

TEST(FareDigitsTest, FindsTheFaresAThreeDigitBoxCannotShowWhole)
{
    // The limit lies between 999 and 1000, and -1 is not counted. In the third case 1640 occurs in
    // records 3 and 4, and the earliest, ticket 1 of record 3, is named. The % names matter
    // because chained QString::arg() calls would take a %1 inside an inserted name for a place
    // marker.
    const Case cases[] = {
        {"every fare fits, 999 and the no-fare mark among them",
            {{u"駅前"_s, 1, {}}, {u"本町"_s, 2, {{1, 999}}}, {u"港"_s, 3, {{1, -1}, {2, 210}}}}, 0,
            {}, {}, {}},
        {"one fare of 1000", {{u"駅前"_s, 1, {}}, {u"本町"_s, 2, {{1, 1000}}}}, 1, {2, 1, 1000},
            {2, 1, 1000},
            u"系統 7 には 999 円を超える運賃が 1 区間あり、3 けたの運賃表示には下 3 "
            u"けたしか出ません"
            u"（いちばん高い 駅前 → 本町 の 1000 円は「000」）。"_s},
        {"the highest is not the first, and the first of two equal highest is named",
            {{u"駅前"_s, 1, {}}, {u"本町"_s, 2, {{1, 1200}}}, {u"港"_s, 3, {{1, 1640}, {2, 1640}}},
                {u"岬"_s, 4, {{3, 1640}}}},
            4, {2, 1, 1200}, {3, 1, 1640},
            u"系統 7 には 999 円を超える運賃が 4 区間あり、3 けたの運賃表示には下 3 "
            u"けたしか出ません"
            u"（いちばん高い 駅前 → 港 の 1640 円は「640」）。"_s},
        {"a % in a stop's name is the name",
            {{u"%1町"_s, 5, {}}, {u"%2台"_s, 6, {{5, 2500}}}, {u"岬"_s, 7, {{5, 1100}}}}, 2,
            {2, 5, 2500}, {2, 5, 2500},
            u"系統 7 には 999 円を超える運賃が 2 区間あり、3 けたの運賃表示には下 3 "
            u"けたしか出ません"
            u"（いちばん高い %1町 → %2台 の 2500 円は「500」）。"_s},
        {"the last ticket number, given out by no stop, at a stop without a name",
            {{QString(), 1, {{150, 1001}}}}, 1, {1, 150, 1001}, {1, 150, 1001},
            u"系統 7 には 999 円を超える運賃が 1 区間あり、3 けたの運賃表示には下 3 "
            u"けたしか出ません"
            u"（いちばん高い 整理券 150 番 → 1 番目の停留所 の 1001 円は「001」）。"_s},
    };
    // The assertion leaves just this lambda, but it does so before an empty optional is read.
    const auto same = [](const std::optional<FareDigits::Fare> &got, const FareDigits::Fare &want) {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->record, want.record);
        EXPECT_EQ(got->ticket, want.ticket);
        EXPECT_EQ(got->yen, want.yen);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FareRow> rows = rowsOf(c.stops);
        const std::vector<FareRecord> records = recordsOf(c.stops);
        // The route's table and a file's records give the same answer.
        for (const FareDigits::OverShown &over :
            {FareDigits::overShown(rows), FareDigits::overShown(records)}) {
            EXPECT_EQ(over.count, c.count);
            if (c.count == 0) {
                EXPECT_FALSE(over.first.has_value());
                EXPECT_FALSE(over.highest.has_value());
            } else {
                same(over.first, c.first);
                same(over.highest, c.highest);
            }
        }
        EXPECT_EQ(FareDigits::routeAdvice(u"7"_s, rows), c.advice);
    }
}
