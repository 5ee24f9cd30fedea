/*
 * Turns one stop's row of fares into a list of box writes and picks the date for tickets, without
 * touching any window. The two shorter boxWrites overloads fill in defaults and end in the full
 * one, which goes through the boxes of the page and then appends the information numbers. Order in
 * the list carries meaning: a later write to the same box replaces the earlier one, so the list
 * has to be applied from front to back.
 */
#include "panel/BoardRefresh.h"

#include "faredata/DataIo.h"

#include <algorithm>

namespace BoardRefresh {

QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info)
{
    return boxWrites(row, stopNumber, startSection, lateNight, routeText, info, BoxSpan {});
}

QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info,
    const BoxSpan &span)
{
    return boxWrites(row, stopNumber, startSection, lateNight, routeText, info, span, {});
}

namespace {

// A fare as the box takes it: doubled late at night, a doubled fare that no
// longer fits 16 bits keeping its true value.
QVariant fareValue(int fare, bool lateNight)
{
    // A fare of -1 is a marker and not an amount, so it is never doubled. 200 becomes 400 and
    // stays 16 bits wide; 17000 becomes 34000, which is past 32767 and so goes out as a plain int.
    int value = fare;
    if (lateNight && fare != -1)
        value = 2 * fare;
    if (value >= -32768 && value <= 32767)
        return QVariant::fromValue<qint16>(qint16(value));
    return QVariant(value);
}

} // namespace

QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info,
    const BoxSpan &span, const SecondFare &second)
{
    const QVariant zero = QVariant::fromValue<qint16>(0);
    // An invalid value means the board shows one kind of fare; an empty string means it shows two
    // and this box has no second fare.
    const QVariant blank = second ? QVariant(QString()) : QVariant();
    QList<BoxWrite> writes;
    writes.reserve(span.count + 4);
    // With firstColumn 33 the offset is 32, so box 1 shows column 33 and box 2 column 34.
    const int offset = span.firstColumn - 1;
    const int firstColumn = std::max<int>(startSection, 1);
    for (int box = 1; box <= span.count; ++box) {
        const int column = offset + box;
        if (column < firstColumn || column > DataIo::FareCount) {
            if (span.blankUnreached)
                writes.append({box, zero, second ? zero : QVariant()});
            continue;
        }
        // Asked once for each box and used for both of its fares, so the two rows of a box agree
        // even if the answer changes during the loop.
        const bool doubled = lateNight();
        BoxWrite write {box, fareValue(row.fare(column), doubled), {}};
        if (second) {
            const std::optional<qint16> other = second(column);
            write.second = other ? fareValue(*other, doubled) : blank;
        }
        writes.append(write);
    }

    auto boxOf = [](const InfoNumber &number) { return number.boxIndex + 1; };
    auto add = [&](const InfoNumber &number, const QVariant &value) {
        const int box = boxOf(number);
        // A list index of -1 gives box 0 and is skipped, as is a box the board does not have. On a
        // larger board the limit stays at 32.
        if (number.enabled && box >= 1 && box <= std::min(span.count, 32))
            writes.append({box, value, blank});
    };
    add(info.stopOrder,
        QVariant::fromValue<qint16>(qint16(info.countFromZero ? stopNumber - 1 : stopNumber)));
    add(info.ticketNumber, QVariant::fromValue<qint16>(row.TicketNo));
    add(info.routeNumber, QVariant(routeText));
    const int column = info.columnIndex + 1;
    // This number is the fare as the table holds it, not doubled late at night. The range test
    // keeps the column inside the row.
    if (column >= 1 && column <= DataIo::FareCount)
        add(info.dataColumn, QVariant::fromValue<qint16>(row.fare(column)));
    return writes;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

QString ticketDate(DateChoice choice, const QDate &today, const QString &routeSettingDate,
    const QString &fixedDate)
{
    // Only today's date is formatted here; the other two are returned as the strings the caller
    // supplied. Fixed leaves the switch and takes the return below it.
    switch (choice) {
    case DateChoice::Today: return dateText(today);
    case DateChoice::AtRouteSetting: return routeSettingDate;
    case DateChoice::Fixed: break;
    }
    return fixedDate;
}

} // namespace BoardRefresh
