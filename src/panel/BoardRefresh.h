#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct FareRow;

// What a refresh of the board writes into the fare boxes for one stop, and
// the date it prints on tickets, as plain values.
namespace BoardRefresh {

// One information number: shown when enabled, in the box of the given list
// index (box = index + 1; index -1 names no box and skips it).
struct InfoNumber
{
    bool enabled = false;
    int boxIndex = 0;
};

struct InfoOptions
{
    InfoNumber stopOrder; // the stop's position on the route
    bool countFromZero = false;
    InfoNumber ticketNumber; // the stop's ticket number
    InfoNumber routeNumber; // the route number as entered
    InfoNumber dataColumn; // one fare column of the stop
    int columnIndex = 0; // that column: Fares[index + 1]
};

struct BoxWrite
{
    int box = 0;
    QVariant value;
    // The box's second fare, for a board showing two kinds; invalid while
    // it shows cash alone, and a blank where the kind has no fare.
    QVariant second;
    bool operator==(const BoxWrite &) const = default;
};

// The writes in their order: the fares from the starting section to box 32,
// then the information numbers, which win over a fare in the same box.
// lateNight is asked again for every box. A doubled fare that no longer
// fits 16 bits keeps its true value.
QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info);

// The boxes of a board and the page in front: box b shows the fare of
// ticket number firstColumn - 1 + b.
struct BoxSpan
{
    int count = 32;
    int firstColumn = 1;
    // A page just turned, or a board just made larger: the boxes that no fare
    // reaches show 0, as route setting leaves them, not the page before.
    bool blankUnreached = false;
};

// The same on a board of span.count boxes showing the page span gives. The
// information numbers name boxes 1 ... 32 whatever the page.
QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info,
    const BoxSpan &span);

// The second kind's fare of ticket number `column` at the stop, or nothing.
using SecondFare = std::function<std::optional<qint16>(int column)>;

// The same with a second fare in every fare box: the same doubling late at
// night, the same 0 where no fare reaches; an information number leaves
// the second row blank. An empty `second` gives the writes above.
QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info,
    const BoxSpan &span, const SecondFare &second);

enum class DateChoice { Today, AtRouteSetting, Fixed };

// The ticket date: today as mm-dd-yyyy, the date fixed at route setting, or
// the fixed date of the options.
QString ticketDate(DateChoice choice, const QDate &today, const QString &routeSettingDate,
    const QString &fixedDate);

QString dateText(const QDate &date);

} // namespace BoardRefresh
