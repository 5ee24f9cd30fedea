#pragma once

#include <QString>

// The rules of a route setting that do not depend on any window: how the
// entered texts become numbers and which counts refuse the route. Where the
// route's files are is RouteFiles'.
namespace RouteSetting {

// The numeric value of a text by its leading digits, after leading blanks
// and an optional sign; "" and text without digits count as 0.
qint64 leadingNumber(const QString &text);

// The section clamped to 1 ... 300 (0 becomes 1, 301 and above become 300).
qint16 startSectionFrom(const QString &sectionText);

// The route number as the file is named: 00012 gives "12", "" gives "0".
QString routeNumberString(const QString &routeText);

enum class Refusal { None, ZeroCount, SectionTooHigh, TooManyStops };

// The checks on the record count, in their order.
Refusal checkCount(qint16 count, qint16 startSection);

// The message box text of a refusal.
QString refusalMessage(Refusal refusal);
QString missingFileMessage();
// The detail text of a missing route: the file looked for and the folder it
// was looked for in, and why that folder when the option left it empty.
QString missingFileDetail(const QString &fareFolder, const QString &routeNumber);
// The detail text of a refused fare data file: which file, and its count.
QString refusedFileDetail(const QString &path, qint16 count);
// The refusal of a file that ends before its counted records are whole.
QString truncatedMessage(const QString &path, qint16 count, qsizetype complete);

} // namespace RouteSetting
