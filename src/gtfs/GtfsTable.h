#pragma once

#include "faredata/CsvStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// One table of a GTFS feed (stops.txt, trips.txt, ...): a header line that
// names the columns, in any order, then one record per line. Columns the
// reader does not ask for are ignored. The table is read as a stream, one
// record at a time, so that only what its reader keeps stays in memory; a
// value or a line beyond CsvStream's caps is an error at its place.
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

    // Reads the table through read; readError tells why a read failed.
    GtfsTable(const QString &name, CsvStream::Read read, std::function<QString()> readError = {});
    // The bytes stay owned by the caller and must outlive the table.
    GtfsTable(const QString &name, QByteArrayView bytes);

    // Reads the header and checks that every required column is there.
    // Fails on a header that is not UTF-8, on no header and on a missing
    // column; a record that is not UTF-8 stops next() at its line.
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
    // Reads a record; false at the end or at a fault, which it keeps.
    bool read();
    // The header's name of the column, else its number from 1.
    QString columnName(int column) const;

    QString m_name;
    CsvStream m_reader;
    std::function<QString()> m_readError;
    CsvStream::Row m_row;
    std::vector<QByteArray> m_header;
    std::optional<Error> m_error;
};
