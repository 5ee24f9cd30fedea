#include "faredata/FareDigits.h"

namespace FareDigits {

namespace {

// Records and table rows hold the same fares under different names.
const std::array<qint16, 150> &faresOf(const FareRecord &r)
{
    return r.fares;
}
const std::array<qint16, 150> &faresOf(const FareRow &r)
{
    return r.Fares;
}

template <typename Row> OverShown scan(std::span<const Row> rows)
{
    OverShown over;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const std::array<qint16, 150> &fares = faresOf(rows[n]);
        for (std::size_t k = 0; k < fares.size(); ++k) {
            const int yen = fares[k];
            if (yen <= MaxShownYen)
                continue;
            const Fare fare {int(n) + 1, int(k) + 1, yen};
            ++over.count;
            if (!over.first)
                over.first = fare;
            if (!over.highest || yen > over.highest->yen)
                over.highest = fare;
        }
    }
    return over;
}

} // namespace

QString shownText(int yen)
{
    return QString::number(yen).right(3);
}

OverShown overShown(std::span<const FareRecord> records)
{
    return scan(records);
}

OverShown overShown(std::span<const FareRow> rows)
{
    return scan(rows);
}

QString routeAdvice(const QString &route, std::span<const FareRow> rows)
{
    const OverShown over = overShown(rows);
    if (!over.highest)
        return {};
    const Fare &fare = *over.highest;
    // The passenger boarded at the stop that gives out the ticket's number.
    QString from = QStringLiteral("整理券 %1 番").arg(fare.ticket);
    for (const FareRow &row : rows) {
        if (row.TicketNo == fare.ticket) {
            if (!row.StopName.isEmpty())
                from = row.StopName;
            break;
        }
    }
    const QString &at = rows[std::size_t(fare.record - 1)].StopName;
    const QString to = at.isEmpty() ? QStringLiteral("%1 番目の停留所").arg(fare.record) : at;
    return QStringLiteral("系統 %1 には %2 円を超える運賃が %3 区間あり、3 けたの運賃表示には"
                          "下 3 けたしか出ません（いちばん高い %4 → %5 の %6 円は「%7」）。")
        // One call, so that a % in a stop's name is never read as a place.
        .arg(route, QString::number(MaxShownYen), QString::number(over.count), from, to,
            QString::number(fare.yen), shownText(fare.yen));
}

} // namespace FareDigits
