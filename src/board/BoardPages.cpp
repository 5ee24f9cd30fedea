/*
 * Works out which pages of ticket numbers a board has to show. The two highest-number functions
 * reduce a route's stops to the limits that plan() takes as `highest` and `held`, and the
 * remaining functions make the texts. Everything is computed from the arguments; no state is kept.
 */
#include "board/BoardPages.h"

#include "faredata/DataIo.h"

#include <algorithm>

namespace BoardPages {

int highestTicketNumber(std::span<const FareRow> stops)
{
    int highest = 0;
    for (const FareRow &stop : stops)
        highest = std::max<int>(highest, stop.TicketNo);
    // With no numbered stop, the stops themselves are counted: 20 stops give 20.
    if (highest <= 0)
        highest = int(stops.size());
    return std::clamp(highest, 0, DataIo::FareCount);
}

int highestHeld(std::span<const FareRow> stops, int stopNumber)
{
    const int upTo = std::clamp<int>(stopNumber, 0, int(stops.size()));
    // The whole route is tested, not just the stops so far. If numbers begin only at a later stop,
    // the result until then is 0, not the stop number.
    const bool numbered = std::any_of(
        stops.begin(), stops.end(), [](const FareRow &stop) { return stop.TicketNo > 0; });
    if (!numbered)
        return std::clamp(upTo, 0, int(DataIo::FareCount));
    int held = 0;
    for (const FareRow &stop : stops.first(std::size_t(upTo)))
        held = std::max<int>(held, stop.TicketNo);
    return std::clamp(held, 0, int(DataIo::FareCount));
}

Plan plan(int boxCount, int highest, int startSection, int held, bool enabled)
{
    Plan result;
    if (!enabled || boxCount <= 0 || highest <= boxCount)
        return result;
    // Rounds up: 70 numbers on 32 boxes give 101 / 32 = 3 pages. With fares from section 1 and
    // tickets held up to 40, pages 0 (1 to 32) and 1 (33 to 64) are shown, but page 2 starts at 65
    // and is left out.
    result.pageCount = (highest + boxCount - 1) / boxCount;
    const int first = std::max(startSection, 1);
    const int last = std::min(held, highest);
    result.shown.clear();
    for (int page = 0; page < result.pageCount; ++page) {
        // A page that holds no ticket a passenger can have would show only
        // blanks, or fares nobody pays.
        if ((page + 1) * boxCount >= first && page * boxCount + 1 <= last)
            result.shown.append(page);
    }
    // Reached, for example, when fares start at 40 but only 10 is held: (40 - 1) / 32 picks page
    // 1. The clamp keeps a start beyond the last page on that page.
    if (result.shown.isEmpty())
        result.shown.append(std::clamp((first - 1) / boxCount, 0, result.pageCount - 1));
    return result;
}

QString mark(int page, int pageCount)
{
    return QStringLiteral("%1/%2").arg(page + 1).arg(pageCount);
}

QString adviceText(const QString &route, int highest, int boxCount, const QString &modelName,
    const QString &holdingModelName)
{
    // Arguments fill the places by number, not by position in the text, and %2 stands twice but
    // takes one argument.
    return QStringLiteral("系統 %1 の整理券番号は %2 番までありますが、表示器「%3」には %4 番までの"
                          "運賃しか出ません。%5 番から %2 番の運賃も出すには、表示器を「%6」"
                          "にするか、「ページ切り替え」を入れてください。")
        .arg(route)
        .arg(highest)
        .arg(modelName)
        .arg(boxCount)
        .arg(boxCount + 1)
        .arg(holdingModelName);
}

} // namespace BoardPages
