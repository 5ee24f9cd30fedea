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

struct ImportResult
{
    std::vector<FareRecord> records;
    bool ok = false;
    Error error;
};

// Parses UTF-8 CSV (a BOM is allowed) into fare records. Quoted fields
// follow RFC 4180; lines with no characters or only commas are skipped; a
// first line whose second field holds no digit at all is a header.
ImportResult importCsv(QByteArrayView csv);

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
