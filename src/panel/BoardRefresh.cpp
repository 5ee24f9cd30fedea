#include "panel/BoardRefresh.h"

#include "faredata/DataIo.h"

namespace BoardRefresh {

QList<BoxWrite> boxWrites(const FareRow &row, qint16 stopNumber, qint16 startSection,
    const std::function<bool()> &lateNight, const QString &routeText, const InfoOptions &info)
{
    QList<BoxWrite> writes;
    writes.reserve(36);
    for (int box = std::max<int>(startSection, 1); box <= 32; ++box) {
        const int fare = row.fare(box);
        int value = fare;
        if (lateNight() && fare != -1)
            value = 2 * fare;
        if (value >= -32768 && value <= 32767)
            writes.append({box, QVariant::fromValue<qint16>(qint16(value))});
        else
            writes.append({box, QVariant(value)});
    }

    auto boxOf = [](const InfoNumber &number) { return number.boxIndex + 1; };
    auto add = [&](const InfoNumber &number, const QVariant &value) {
        const int box = boxOf(number);
        if (number.enabled && box >= 1 && box <= 32)
            writes.append({box, value});
    };
    add(info.stopOrder,
        QVariant::fromValue<qint16>(qint16(info.countFromZero ? stopNumber - 1 : stopNumber)));
    add(info.ticketNumber, QVariant::fromValue<qint16>(row.TicketNo));
    add(info.routeNumber, QVariant(routeText));
    const int column = info.columnIndex + 1;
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
    switch (choice) {
    case DateChoice::Today: return dateText(today);
    case DateChoice::AtRouteSetting: return routeSettingDate;
    case DateChoice::Fixed: break;
    }
    return fixedDate;
}

} // namespace BoardRefresh
