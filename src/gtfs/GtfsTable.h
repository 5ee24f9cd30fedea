#pragma once

#include "faredata/CsvReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// One table of a GTFS feed (stops.txt, trips.txt, ...): a header line that
// names the columns, in any order, then one record per line. Columns the
// reader does not ask for are ignored.
class GtfsTable
{
public:
    // A fault in a feed, with as much of its place as is known.
    struct Error
    {
        QString table; // "stops.txt"; empty when the fault is not in one table
        qsizetype line = 0; // from 1; 0 when the fault has no line
        QString column; // empty when the fault is not in one column
        QString message;

        // "stops.txt:12: 列 stop_name: message", leaving out what is unknown.
        QString text() const;
    };

    // The bytes stay owned by the caller and must outlive the table.
    GtfsTable(const QString &name, QByteArrayView bytes);

    // Reads the header and checks that every required column is there.
    // Fails on a table that is not UTF-8, has no header or lacks a column.
    bool open(std::initializer_list<const char *> requiredColumns);

    // The index of a column, -1 when the table has none of that name.
    int column(QByteArrayView name) const;

    // Moves to the next record, skipping empty lines; false at the end or
    // at a fault (error() then tells).
    bool next();

    // A field of the current record without surrounding blanks; empty
    // for a column of -1 and for a record shorter than the header.
    QByteArrayView field(int column) const;
    QString text(int column) const { return QString::fromUtf8(field(column)); }

    // The line the current record starts on.
    qsizetype line() const { return m_row.line; }

    // An error at the current record, in the column of that index.
    Error errorAt(int column, const QString &message) const;

    const std::optional<Error> &error() const { return m_error; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QByteArrayView m_bytes;
    CsvReader m_reader;
    CsvReader::Row m_row;
    std::vector<QByteArray> m_header;
    std::optional<Error> m_error;
};
