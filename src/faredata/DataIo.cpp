/*
 * Keeps the fare table as a fixed block of rows and funnels cell writes through bounds and 16-bit
 * checks that throw instead of truncating. Loose values and text are first narrowed to qint16,
 * then stored by the typed setter, whose slow path reports bad positions. Loading a route clears
 * the table and then fills it from row 1, so rows past the last stop stay blank.
 */
#include "faredata/DataIo.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

qint16 toInt16(const QVariant &value, int row, int column)
{
    auto fail = [&](const char *why) {
        throw std::invalid_argument("fare table cell (" + std::to_string(row) + ", "
            + std::to_string(column) + "): " + why + ": \"" + value.toString().toStdString()
            + "\"");
    };
    bool ok = false;
    qlonglong number = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Checked before the cast: NaN or a huge value must not reach it.
        const double d = value.toDouble();
        // Written as a negated range test because NaN fails both comparisons and so lands in the
        // error branch; d < min || d > max would let it through.
        if (!(d >= std::numeric_limits<qint16>::min() && d <= std::numeric_limits<qint16>::max()))
            fail("outside -32768 ... 32767");
        number = static_cast<qlonglong>(d);
        // The round trip exposes a fraction: 12.5 becomes 12, and 12.0 differs from 12.5.
        if (static_cast<double>(number) != d)
            fail("not an integer");
        ok = true;
        break;
    }
    case QMetaType::Bool: fail("not an integer"); break;
    default: number = value.toLongLong(&ok); break;
    }
    if (!ok)
        fail("not an integer");
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        fail("outside -32768 ... 32767");
    return static_cast<qint16>(number);
}

} // namespace

DataIo::DataIo()
    : FareTable(static_cast<size_t>(RowCount))
{ }

FareRow &DataIo::row(int n)
{
    return const_cast<FareRow &>(std::as_const(*this).row(n));
}

const FareRow &DataIo::row(int n) const
{
    if (n < 1 || n > RowCount)
        throw std::out_of_range("fare table row " + std::to_string(n) + " is outside 1 ... "
            + std::to_string(RowCount));
    return FareTable[static_cast<size_t>(n - 1)];
}

FareRow &DataIo::cellRow(int row, int column)
{
    if (column < 1 || column > ColumnCount)
        throw std::out_of_range("fare table column " + std::to_string(column) + " is outside 1 ... "
            + std::to_string(ColumnCount));
    return this->row(row);
}

void DataIo::SetFareCell(int row, int column, const QVariant &value)
{
    // For other columns the value is converted before the column is checked, so a bad value in a
    // bad column throws std::invalid_argument, not std::out_of_range.
    if (column == 1)
        setCell(row, column, value.toString());
    else
        setCell(row, column, toInt16(value, row, column));
}

// Reached from the inline setter for column 1 or a bad position; cellRow throws for the latter
// before anything is written.
void DataIo::setCellChecked(int row, int column, qint16 value)
{
    FareRow &target = cellRow(row, column);
    if (column == 1)
        target.StopName = QString::number(value);
    else if (column == 2)
        target.TicketNo = value;
    else
        target.Fares[static_cast<size_t>(column - 3)] = value;
}

void DataIo::setCell(int row, int column, const QString &text)
{
    FareRow &target = cellRow(row, column);
    if (column == 1)
        target.StopName = text;
    else
        setCell(row, column, toInt16(QVariant(text), row, column));
}

void DataIo::ClearFareTable()
{
    for (FareRow &r : FareTable) {
        r.StopName.clear();
        r.TicketNo = 0;
        r.Fares.fill(0);
    }
    kinds.clear();
}

void DataIo::loadRecords(std::span<const FareRecord> records)
{
    // Tested before clearing, so an oversized route leaves the loaded table intact.
    if (records.size() > static_cast<size_t>(RowCount))
        throw std::out_of_range("a route of " + std::to_string(records.size())
            + " stops does not fit the fare table of " + std::to_string(RowCount) + " rows");
    ClearFareTable();
    int e = 1;
    for (const FareRecord &record : records) {
        setCell(e, 1, record.name);
        setCell(e, 2, record.ticketNo);
        for (int c = 3; c <= ColumnCount; ++c)
            setCell(e, c, record.fares[static_cast<size_t>(c - 3)]);
        ++e;
    }
}
