/*
 * Works out which pages of ticket numbers a small board must turn through, and the texts that go
 * with them. The functions keep no state: the result of highestTicketNumber is fit to be the
 * `highest` of plan and adviceText.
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
    if (highest <= 0)
        highest = int(stops.size());
    return std::clamp(highest, 0, DataIo::FareCount);
}

// For 32 boxes, highest 70 and start 40, pageCount is 101 / 32 = 3; page 0 ends at 32 and is left
// out, so shown is {1, 2}.
Plan plan(int boxCount, int highest, int startSection, bool enabled)
{
    Plan result;
    if (!enabled || boxCount <= 0 || highest <= boxCount)
        return result;
    result.pageCount = (highest + boxCount - 1) / boxCount;
    const int first = std::max(startSection, 1);
    result.shown.clear();
    for (int page = 0; page < result.pageCount; ++page) {
        // A page wholly below the starting section would show only blanks.
        if ((page + 1) * boxCount >= first && page * boxCount + 1 <= highest)
            result.shown.append(page);
    }
    // A start beyond the last page leaves nothing, and shown must not be empty.
    if (result.shown.isEmpty())
        result.shown.append(0);
    return result;
}

QString mark(int page, int pageCount)
{
    return QStringLiteral("%1/%2").arg(page + 1).arg(pageCount);
}

QString adviceText(const QString &route, int highest, int boxCount, const QString &modelName,
    const QString &holdingModelName)
{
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
