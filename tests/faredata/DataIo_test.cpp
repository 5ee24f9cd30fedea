/*
 * Checks the fare table in DataIo, whose rows are numbered 1 to 301 and hold a stop name, a ticket
 * number and 150 fares. Each test fills a new table through SetFareCell or loadRecords and reads
 * it back through row() and fare(). The tests also pin what a refused call leaves behind: the
 * table must stay as it was before.
 */
#include <gtest/gtest.h>

#include "faredata/DataIo.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Each fare encodes its place as fareBase + i * 1000 + k, so a swapped row or column shows up as a
// wrong number. With base 200, the third stop's last fare is 200 + 2000 + 149 = 2349. From i = 33
// on, the sum passes 32767 and the cast wraps, so the tests with long lists don't compare the
// fares of their late rows.
std::vector<FareRecord> stops(int n, int fareBase)
{
    std::vector<FareRecord> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        records[size_t(i)].name = QStringLiteral("停留所%1").arg(i + 1);
        records[size_t(i)].ticketNo = qint16(i + 1);
        for (int k = 0; k < 150; ++k)
            records[size_t(i)].fares[size_t(k)] = qint16(fareBase + i * 1000 + k);
    }
    return records;
}

bool rowIsEmpty(const FareRow &row)
{
    for (qint16 fare : row.Fares) {
        if (fare != 0)
            return false;
    }
    return row.StopName.isEmpty() && row.TicketNo == 0;
}

// GoogleTest builds a new fixture object for each test, so no table contents carry over from one
// test to the next.
class DataIoTest : public ::testing::Test
{
protected:
    std::unique_ptr<DataIo> data = std::make_unique<DataIo>();
};

} // namespace

TEST_F(DataIoTest, StartsEmptyWithZeroState)
{
    EXPECT_EQ(data->CurStopIndex, 0);
    EXPECT_EQ(data->StopCount, 0);
    EXPECT_EQ(data->StartSection, 0);
    EXPECT_TRUE(data->RouteNoText.isEmpty());
    for (int n = 1; n <= DataIo::RowCount; ++n)
        ASSERT_TRUE(rowIsEmpty(data->row(n))) << n;
}

TEST_F(DataIoTest, SetFareCellMapsColumnsToFields)
{
    data->SetFareCell(1, 1, QStringLiteral("緑橋"));
    data->SetFareCell(1, 2, 7);
    data->SetFareCell(1, 3, 180);
    // Columns 1 and 2 are the name and the ticket number, and column c from 3 on is Fares[c - 3],
    // which is also fare(c - 2). Column 152 is thus Fares[149] and fare(150).
    data->SetFareCell(1, 152, QVariant::fromValue<qint16>(620));
    data->SetFareCell(301, 4, QStringLiteral("-1")); // text that holds a number
    data->SetFareCell(2, 5, 32767);
    data->SetFareCell(2, 6, -32768);
    // A double is accepted when it is a whole number in range; 1.5 is refused in the next test.
    data->SetFareCell(2, 7, 250.0);

    EXPECT_EQ(data->row(1).StopName, QStringLiteral("緑橋"));
    EXPECT_EQ(data->row(1).TicketNo, 7);
    EXPECT_EQ(data->row(1).Fares[0], 180);
    EXPECT_EQ(data->row(1).fare(1), 180);
    EXPECT_EQ(data->row(1).Fares[149], 620);
    EXPECT_EQ(data->row(1).fare(150), 620);
    EXPECT_EQ(data->row(301).fare(2), -1);
    EXPECT_EQ(data->row(2).fare(3), 32767);
    EXPECT_EQ(data->row(2).fare(4), -32768);
    EXPECT_EQ(data->row(2).fare(5), 250);
}

TEST_F(DataIoTest, SetFareCellRefusesBadCellsAndValues)
{
    struct Case
    {
        int row;
        int column;
        QVariant value;
        bool outOfRange; // std::out_of_range, else std::invalid_argument
    };
    // A bad position must give out_of_range, and a value that is no 16-bit integer must give
    // invalid_argument. The numbers 32768 and -32769 lie one step outside the range.
    const Case cases[] = {
        {302, 1, QStringLiteral("x"), true},
        {0, 1, QStringLiteral("x"), true},
        {-1, 3, 1, true},
        {1, 153, 1, true},
        {1, 0, 1, true},
        {301, 153, 1, true},
        {1, 2, 32768, false},
        {1, 3, -32769, false},
        {1, 152, 70000.0, false},
        {1, 3, QStringLiteral("18a"), false},
        {1, 3, 1.5, false},
        {1, 3, QVariant(), false},
        {1, 2, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.row << "," << c.column << " " << c.value.toString().toStdString());
        try {
            data->SetFareCell(c.row, c.column, c.value);
            // Reached when the call returned normally, which would mean that the bad cell was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &error) {
            EXPECT_TRUE(c.outOfRange) << error.what();
            // The message names the cell that was out of bounds.
            const std::string what = error.what();
            EXPECT_TRUE(what.find("row " + std::to_string(c.row)) != std::string::npos
                || what.find("column " + std::to_string(c.column)) != std::string::npos)
                << what;
        } catch (const std::invalid_argument &error) {
            EXPECT_FALSE(c.outOfRange) << error.what();
        }
    }
    // Nothing of a refused write reached the table.
    EXPECT_TRUE(rowIsEmpty(data->row(1)));
    // Rows 1 and 301 are the valid rows that the refused writes aimed at.
    EXPECT_TRUE(rowIsEmpty(data->row(301)));
}

TEST_F(DataIoTest, RowAccessIsBoundedAndFareOutsideTicketsIsZero)
{
    const DataIo &constData = *data;
    EXPECT_THROW(data->row(0), std::out_of_range);
    EXPECT_THROW(data->row(302), std::out_of_range);
    EXPECT_THROW(constData.row(302), std::out_of_range);
    EXPECT_NO_THROW(constData.row(301));

    data->loadRecords(stops(1, 100));
    const FareRow &row = data->row(1);
    // Ticket numbers run from 1 to 150. Outside that range fare() returns 0 instead of throwing,
    // unlike row().
    for (int k : {0, -1, 151, 1000})
        EXPECT_EQ(row.fare(k), 0) << k;
    EXPECT_EQ(row.fare(1), 100);
    EXPECT_EQ(row.fare(150), 249);
}

TEST_F(DataIoTest, ClearFareTableEmptiesEveryRow)
{
    data->loadRecords(stops(301, 1));
    // Makes sure the last row was really filled, since otherwise the check after clearing would
    // prove nothing about it.
    ASSERT_FALSE(rowIsEmpty(data->row(301)));
    data->ClearFareTable();
    for (int n = 1; n <= DataIo::RowCount; ++n)
        ASSERT_TRUE(rowIsEmpty(data->row(n))) << n;
}

TEST_F(DataIoTest, LoadRecordsReplacesTheRouteAndLeavesLaterRowsEmpty)
{
    data->loadRecords(stops(5, 100));
    // The second route is shorter than the first, so rows 4 and 5 still hold old stops unless
    // loading empties them.
    data->loadRecords(stops(3, 200));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(data->row(n).StopName, QStringLiteral("停留所%1").arg(n));
        EXPECT_EQ(data->row(n).TicketNo, n);
        EXPECT_EQ(data->row(n).fare(1), 200 + (n - 1) * 1000);
        EXPECT_EQ(data->row(n).fare(150), 200 + (n - 1) * 1000 + 149);
    }
    for (int n = 4; n <= DataIo::RowCount; ++n)
        ASSERT_TRUE(rowIsEmpty(data->row(n))) << n;
}

TEST_F(DataIoTest, LoadRecordsRefusesMoreRowsThanTheTableBeforeChangingIt)
{
    data->loadRecords(stops(2, 100));
    // The size has to be checked before any row is copied: a partial load would change fare(1) of
    // row 1 from 100 to 1 and fill row 3.
    EXPECT_THROW(data->loadRecords(stops(302, 1)), std::out_of_range);
    EXPECT_EQ(data->row(1).fare(1), 100);
    EXPECT_TRUE(rowIsEmpty(data->row(3)));
    data->loadRecords(stops(301, 1));
    EXPECT_EQ(data->row(301).StopName, QStringLiteral("停留所301"));
}
