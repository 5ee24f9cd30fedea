#pragma once

#include "faredata/FareFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The CSV side of the fare data tool: one line per stop with the stop
// name, its ticket number and up to 150 fares.
namespace FareCsv {

struct Error
{
    QString message;
    qsizetype line = 0; // 1-based line of the CSV, 0 when the error has none
    qsizetype offset = -1; // byte offset in the fare data file, -1 when it has none
};

// How the bytes of a CSV were read as text.
enum class Encoding { Utf8, Cp932 };

struct ImportResult
{
    std::vector<FareRecord> records;
    bool ok = false;
    Error error;
    Encoding encoding = Encoding::Utf8;
};

// Parses CSV into fare records. The text is UTF-8 (a BOM is allowed), or
// Shift-JIS (CP932), as spreadsheets save it, when it is not valid UTF-8 but
// every byte of it is valid CP932 and it does not look like UTF-8 with a
// damaged line. Quoted fields follow RFC 4180; lines with no characters or
// only commas are skipped. The first line is a header when none of its
// fields reads as a number, except fare columns headed by their own ticket
// number (1, 2, 3, ...) under a ticket-number heading that is text; any
// other first line is a stop, and a wrong one is reported with its line.
ImportResult importCsv(QByteArrayView csv);

// The name of an encoding as the tool reports it.
QString encodingName(Encoding encoding);

struct ExportResult
{
    QByteArray csv;
    bool ok = false;
    Error error;
};

// Turns the bytes of a fare data file into CSV: 152 fields per stop,
// "\n" line ends, no header. A damaged file is refused with its offset.
ExportResult exportCsv(QByteArrayView hy3);

// One CSV field as the export writes it: quoted only when it must be.
QString quoteField(const QString &field);

} // namespace FareCsv
