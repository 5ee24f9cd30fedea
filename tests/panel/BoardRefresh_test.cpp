/*
 * Checks how one row of fare data becomes what a board shows. The tests give `boxWrites` a row, a
 * starting box, a late-night callback, the entered route text and the information options, then
 * look at the returned list itself or, where a box may be written twice, at its last value through
 * `finalBoxes`. `ticketDate` is checked separately as a choice between a formatted date and two
 * ready texts.
 */
#include <gtest/gtest.h>

#include "faredata/DataIo.h"
#include "panel/BoardRefresh.h"

using BoardRefresh::BoxWrite;

namespace {

// Fares run from 101 to 250, the ticket number plus 100, so a fare in the wrong box gives itself
// away: ticket 5 sits at index 4 with 105.
FareRow sampleRow()
{
    FareRow row;
    row.StopName = QStringLiteral("緑台");
    row.TicketNo = 7;
    for (int k = 1; k <= 150; ++k)
        row.Fares[k - 1] = qint16(100 + k);
    return row;
}

// Writes count in list order: a later write to the same box replaces the earlier one.
QMap<int, QVariant> finalBoxes(const QList<BoxWrite> &writes)
{
    QMap<int, QVariant> boxes;
    for (const BoxWrite &w : writes)
        boxes[w.box] = w.value;
    return boxes;
}

} // namespace

TEST(BoardRefresh, FaresFillFromTheStartingSectionOn)
{
    const FareRow row = sampleRow();
    const auto writes = BoardRefresh::boxWrites(row, 3, 5, [] { return false; }, {}, {});
    // Boxes 5 to 32 make 32 - 5 + 1 = 28 writes. The second argument, 3, does not shift them.
    ASSERT_EQ(writes.size(), 28);
    EXPECT_EQ(writes.front(), (BoxWrite {5, QVariant::fromValue<qint16>(105), {}}));
    EXPECT_EQ(writes.back(), (BoxWrite {32, QVariant::fromValue<qint16>(132), {}}));

    // A start past the last box, 32, gives an empty list.
    EXPECT_TRUE(BoardRefresh::boxWrites(row, 3, 33, [] { return false; }, {}, {}).isEmpty());
}

TEST(BoardRefresh, LateNightDoublesEveryFareButTheMarker)
{
    FareRow row;
    row.Fares[0] = 230;
    row.Fares[1] = -1;
    row.Fares[2] = 0;
    row.Fares[3] = 20000; // doubled it no longer fits 16 bits
    const auto boxes = finalBoxes(BoardRefresh::boxWrites(row, 1, 1, [] { return true; }, {}, {}));
    EXPECT_EQ(boxes[1].toInt(), 460);
    EXPECT_EQ(boxes[2].toInt(), -1);
    EXPECT_EQ(boxes[3].toInt(), 0);
    // 40000 is above the `qint16` limit of 32767, so the doubled value must travel in a wider
    // type.
    EXPECT_EQ(boxes[4].toInt(), 40000);
}

TEST(BoardRefresh, LateNightIsAskedForEveryBox)
{
    FareRow row;
    row.Fares.fill(10);
    int asked = 0;
    // The callback answers no for box 31 and yes for box 32; 10 followed by 20 shows the first
    // answer is not reused.
    const auto boxes
        = finalBoxes(BoardRefresh::boxWrites(row, 1, 31, [&] { return ++asked == 2; }, {}, {}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(boxes[31].toInt(), 10);
    EXPECT_EQ(boxes[32].toInt(), 20);
}

TEST(BoardRefresh, InformationNumbersWinInTheirOrder)
{
    const FareRow row = sampleRow();
    struct Case
    {
        const char *what;
        BoardRefresh::InfoOptions info;
        int box;
        QVariant value;
    };
    BoardRefresh::InfoOptions order;
    order.stopOrder = {true, 0};
    BoardRefresh::InfoOptions orderFromZero = order;
    orderFromZero.countFromZero = true;
    BoardRefresh::InfoOptions ticket;
    ticket.ticketNumber = {true, 31};
    BoardRefresh::InfoOptions route;
    route.routeNumber = {true, 4};
    BoardRefresh::InfoOptions column;
    column.dataColumn = {true, 9};
    column.columnIndex = 149;
    BoardRefresh::InfoOptions sameBox;
    sameBox.stopOrder = {true, 2};
    sameBox.ticketNumber = {true, 2};
    // Positions in the options count from zero: 0 is box 1 and 31 is box 32.
    const Case cases[] = {
        {"stop order", order, 1, QVariant::fromValue<qint16>(1)},
        {"stop order from zero", orderFromZero, 1, QVariant::fromValue<qint16>(0)},
        {"ticket number", ticket, 32, QVariant::fromValue<qint16>(7)},
        {"route as entered", route, 5, QVariant(QStringLiteral("00012"))},
        {"data column 150", column, 10, QVariant::fromValue<qint16>(250)},
        {"later one wins", sameBox, 3, QVariant::fromValue<qint16>(7)},
    };
    for (const Case &c : cases) {
        // Late night is on, so 7 and 250 coming back undoubled shows that these numbers replace
        // the fares and escape the doubling.
        const auto boxes = finalBoxes(BoardRefresh::boxWrites(
            row, 1, 1, [] { return true; }, QStringLiteral("00012"), c.info));
        EXPECT_EQ(boxes[c.box], c.value) << c.what;
    }
}

TEST(BoardRefresh, AnInformationNumberWithoutABoxIsSkipped)
{
    const FareRow row = sampleRow();
    BoardRefresh::InfoOptions info;
    info.stopOrder = {true, -1};
    info.dataColumn = {true, 0};
    info.columnIndex = -1;
    // Starting at 33 leaves no fare writes, so an empty list proves both options were skipped.
    const auto writes = BoardRefresh::boxWrites(
        row, 1, 33, [] { return false; }, {}, info);
    EXPECT_TRUE(writes.isEmpty());
}

TEST(BoardRefresh, TicketDateFollowsTheDateOption)
{
    const QDate today(2026, 4, 1);
    using BoardRefresh::DateChoice;
    EXPECT_EQ(BoardRefresh::ticketDate(DateChoice::Today, today, "01-02-2020", "2005/04/01"),
        QStringLiteral("04-01-2026"));
    EXPECT_EQ(
        BoardRefresh::ticketDate(DateChoice::AtRouteSetting, today, "01-02-2020", "2005/04/01"),
        QStringLiteral("01-02-2020"));
    EXPECT_EQ(BoardRefresh::ticketDate(DateChoice::Fixed, today, "01-02-2020", "2005/04/01"),
        QStringLiteral("2005/04/01"));
}
