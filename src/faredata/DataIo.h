#pragma once

#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "faredata/FareRow.h"

#include <QString>
#include <QVariant>

#include <array>
#include <span>
#include <vector>

// The fare table of the loaded route and the state of the fare operation
// that route setting, the board refresh and stepping share.
class DataIo
{
public:
    static constexpr int RowCount = 301;
    static constexpr int FareCount = 150;
    static constexpr int ColumnCount = 152;

    DataIo();

    // Row n, 1 ... 301; any other n throws std::out_of_range.
    FareRow &row(int n);
    const FareRow &row(int n) const;

    // Column 1 is the stop name, 2 the ticket number, 3 ... 152 the fares
    // of ticket numbers 1 ... 150. A row or column out of bounds throws
    // std::out_of_range; a number that is no 16-bit integer throws
    // std::invalid_argument.
    void SetFareCell(int row, int column, const QVariant &value);

    // Every row back to an empty name, ticket number 0 and zero fares.
    void ClearFareTable();

    // Clears the table and copies the records into rows 1 ... n cell by cell.
    void loadRecords(std::span<const FareRecord> records);

    qint16 CurStopIndex = 0;
    qint16 StopCount = 0;
    qint16 StartSection = 0;
    QString RouteNoText;
    // The route's IC and child fares where it has files of them; cleared
    // with the table, filled by the route setting after the cash file.
    FareKinds::Tables kinds;

private:
    // One cell of a known type, for copying a route in without boxing every
    // fare; the same bounds as SetFareCell. Column 1 takes the number's text.
    void setCell(int row, int column, qint16 value)
    {
        // Inline, as a route copies some 45000 cells; a bad cell goes the slow way.
        if (row < 1 || row > RowCount || column < 2 || column > ColumnCount)
            return setCellChecked(row, column, value);
        FareRow &target = FareTable[static_cast<size_t>(row - 1)];
        if (column == 2)
            target.TicketNo = value;
        else
            target.Fares[static_cast<size_t>(column - 3)] = value;
    }
    void setCellChecked(int row, int column, qint16 value);
    void setCell(int row, int column, const QString &text);
    FareRow &cellRow(int row, int column);

    // Allocated once; a route only overwrites it.
    std::vector<FareRow> FareTable;
};
