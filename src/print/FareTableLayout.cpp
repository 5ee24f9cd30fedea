/*
 * Turns a fare table into pages of positioned boxes and texts, in millimetres, without touching a
 * paint device. The stops are first copied out of the loaded table, and the rest works from that
 * copy. layout() picks one scale for the cells, derives from it how many rows and columns a page
 * holds, fills the tiles strip by strip, and adds title, date and page number in a last pass, once
 * the number of pages is known. Text widths come from counting characters, so the result depends
 * on the source and the paper size alone.
 */
#include "print/FareTableLayout.h"

#include "faredata/DataIo.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

FareTableSource FareTableSource::fromTable(const DataIo &table, int count)
{
    FareTableSource source;
    // The table's rows count from 1, so a count pulled into 0 ... RowCount keeps the loop from
    // asking for a row the table lacks.
    count = std::clamp(count, 0, DataIo::RowCount);
    source.stops.reserve(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        const FareRow &row = table.row(n);
        source.stops.push_back(FareRecord {row.StopName, row.TicketNo, row.Fares});
    }
    return source;
}

std::optional<qint16> FareTableSource::fare(int boarding, int alighting) const
{
    // A negative `alighting` is caught here too: with `boarding` at least 0 it cannot lie behind
    // it.
    if (boarding < 0 || alighting <= boarding || alighting >= stopCount())
        return std::nullopt;
    // The boarding stop gives the ticket number and the alighting stop's row gives the fares. With
    // ticket 3 the fare is fares[2] of the alighting row, so two boarding stops sharing a ticket
    // number show the same fare in a row.
    const int ticket = stops[static_cast<size_t>(boarding)].ticketNo;
    const FareRecord &row = stops[static_cast<size_t>(alighting)];
    if (ticket < 1 || ticket > static_cast<int>(row.fares.size()))
        return std::nullopt;
    return row.fares[static_cast<size_t>(ticket - 1)];
}

QSizeF FarePaper::sizeMm(Size size, Orientation orientation)
{
    const QSizeF portrait = size == Size::A3 ? QSizeF(297, 420) : QSizeF(210, 297);
    return orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

namespace FareTableLayout {

namespace {

bool halfWidth(char32_t c)
{
    // ASCII and the half-width katakana block; other characters, accented Latin letters included,
    // count as full-width.
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

// The sizes of one layout, all following the cells' scale.
struct Metrics
{
    qreal w = 0, h = 0;
    qreal fareHeight = 0, nameHeight = 0, headHeight = 0;
    qreal nameWidth = 0; // the space a name takes, beside the diagonal or at the left
};

// At scale 1 the cells are 9 by 6 mm, fares 3 mm high, names 3.3 mm and headings 2.7 mm. The name
// space grows with the scale as well, until MaxNameWidth stops it.
Metrics metricsAt(const FareTableSource &source, qreal scale)
{
    Metrics m;
    m.w = MinCellWidth * scale;
    m.h = MinCellHeight * scale;
    m.fareHeight = m.h * 0.5;
    m.nameHeight = m.h * 0.55;
    m.headHeight = m.h * 0.45;
    qreal widest = 0;
    for (const FareRecord &stop : source.stops)
        widest = std::max(widest, textWidth(stop.name, m.nameHeight));
    // The 2 mm on top of the widest name cover the 1 mm gap layout() keeps between a name and the
    // cells. Six full-width characters at scale 1 give 19.8 + 2 = 21.8 mm.
    m.nameWidth = std::min(MaxNameWidth, widest + 2.0);
    return m;
}

Text text(Kind kind, const QRectF &rect, const QString &s, qreal height, int align, bool bold = false)
{
    return Text {kind, rect, s, height, align, bold};
}

} // namespace

qreal textWidth(const QString &s, qreal height)
{
    qreal units = 0;
    // Counted in code points, so a character stored as a surrogate pair is one character and not
    // two.
    for (const char32_t c : s.toUcs4())
        units += halfWidth(c) ? 0.5 : 1.0;
    return units * height;
}

QString elided(const QString &s, qreal height, qreal width)
{
    if (textWidth(s, height) <= width)
        return s;
    const QList<uint> chars = s.toUcs4();
    // Five full-width characters of height 3 need 15; in a width of 12 the room is 9, so three are
    // kept and the "…" brings them to 12. With less width than one character, the "…" stands
    // alone.
    const qreal room = width - height; // the "…" is full-width
    QString kept;
    qreal used = 0;
    for (const uint c : chars) {
        const qreal step = (halfWidth(c) ? 0.5 : 1.0) * height;
        if (used + step > room)
            break;
        used += step;
        kept.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1));
    }
    return kept + QStringLiteral("…");
}

QString titleText(const FareTableSource &source)
{
    QString title = QStringLiteral("系統 %1").arg(source.routeNo);
    if (!source.routeName.isEmpty())
        title += QStringLiteral("　") + source.routeName;
    return title + QStringLiteral("　運賃表");
}

QString dateText(const QDate &date)
{
    // The empty text still gets its place in the layout, but the painter draws nothing for it.
    if (!date.isValid())
        return {};
    return QStringLiteral("%1年%2月%3日現在").arg(date.year()).arg(date.month()).arg(date.day());
}

QString pageText(int page, int pages)
{
    return QStringLiteral("%1 / %2").arg(page).arg(pages);
}

QString fareText(std::optional<qint16> fare)
{
    // A missing fare leaves its cell blank, which keeps it apart from a fare of 0, printed as a
    // number.
    if (!fare)
        return {};
    // The marker the late-night rule leaves alone is no fare to pay.
    if (*fare < 0)
        return QStringLiteral("－");
    return QString::number(*fare);
}

Layout layout(const FareTableSource &source, const QSizeF &paperMm)
{
    Layout out;
    out.paper = paperMm;
    const int n = source.stopCount();
    const qreal availW = paperMm.width() - 2 * Margin;
    const qreal availH = paperMm.height() - 2 * Margin - TitleHeight - FooterHeight;
    // No stops, or paper that the margins and headings use up, gives a layout without pages, not
    // one blank page.
    if (n == 0 || availW <= 0 || availH <= 0)
        return out;

    // The largest cells, up to MaxScale, at which the whole triangle and its
    // names fit one page; below the smallest legible ones it is tiled.
    qreal scale = std::min(MaxScale, availH / ((n + 1) * MinCellHeight));
    // The metrics are worked out anew for each scale tried, because the name space changes with it
    // and not just the cells.
    const auto fitsWidth = [&](qreal s) {
        const Metrics m = metricsAt(source, s);
        return n * m.w + m.nameWidth <= availW;
    };
    // The height has already limited the starting scale, so the search is for the width. A start
    // below 1.0 skips the loop and goes straight to tiling.
    while (scale >= 1.0 && !fitsWidth(scale))
        scale -= 0.02;
    const bool onePage = scale >= 1.0;
    const Metrics m = metricsAt(source, onePage ? scale : 1.0);
    out.cellWidth = m.w;
    out.cellHeight = m.h;

    int columnsPerPage = n;
    int rowsPerPage = n;
    bool leftBand = false;
    if (!onePage) {
        // One row's height goes to the ticket numbers on top: A4 portrait has 258 mm free, 43 rows
        // of 6 mm, so 42 stops. The lower limit of 1 keeps the loops below advancing.
        rowsPerPage = std::max(1, static_cast<int>(std::floor(availH / m.h)) - 1);
        columnsPerPage = std::max(1, static_cast<int>(std::floor((availW - m.nameWidth) / m.w)));
        if (columnsPerPage < n) {
            // Rows whose beginning is on another page carry their names at the left.
            leftBand = true;
            // The name space is now taken twice, at the left and beside the diagonal. With 190 mm
            // free and 21.8 mm names, 18 columns would fit without the left names but 16 with
            // them; 30 stops then make two strips, starting at columns 0 and 16.
            columnsPerPage = std::max(
                1, static_cast<int>(std::floor((availW - 2 * m.nameWidth) / m.w)));
        }
    }

    const qreal top = Margin + TitleHeight;
    const qreal x0 = Margin + (leftBand ? m.nameWidth : 0);
    const qreal right = paperMm.width() - Margin;
    const int centre = Qt::AlignCenter;
    const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;
    const int leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

    // Pages run down one strip of columns before the next strip starts, and this is also the order
    // of their numbers.
    for (int c0 = 0; c0 < n; c0 += columnsPerPage) {
        const int c1 = std::min(n, c0 + columnsPerPage);
        // Rows above the strip's first column hold nothing of it.
        for (int r0 = c0; r0 < n; r0 += rowsPerPage) {
            const int r1 = std::min(n, r0 + rowsPerPage);
            Page page;
            page.firstColumn = c0;
            // Rows that end before the strip does cannot reach its last columns, so those get no
            // heading on this page.
            page.endColumn = std::min(c1, r1);
            page.firstRow = r0;
            page.endRow = r1;
            // Both take a stop's index in the whole table and give its place on this page; the
            // first row lies one cell below the top, under the ticket numbers.
            const auto columnX = [&](int i) { return x0 + (i - c0) * m.w; };
            const auto rowY = [&](int j) { return top + m.h + (j - r0) * m.h; };

            for (int i = page.firstColumn; i < page.endColumn; ++i) {
                const QRectF cell(columnX(i), top, m.w, m.h);
                page.cells.push_back(cell);
                page.texts.push_back(text(Kind::TicketHeading, cell,
                    QString::number(source.stops[static_cast<size_t>(i)].ticketNo), m.headHeight,
                    centre));
            }
            // The label stands above the names at the left when there are any, otherwise just
            // right of the last ticket number.
            const QString corner = QStringLiteral("整理券番号");
            if (leftBand)
                page.texts.push_back(text(Kind::CornerLabel,
                    QRectF(Margin, top, m.nameWidth - 1.0, m.h), corner, m.headHeight, rightAligned));
            else
                page.texts.push_back(text(Kind::CornerLabel,
                    QRectF(columnX(page.endColumn) + 1.0, top, textWidth(corner, m.headHeight) + 1.0,
                        m.h),
                    corner, m.headHeight, leftAligned));

            for (int j = r0; j < r1; ++j) {
                const FareRecord &stop = source.stops[static_cast<size_t>(j)];
                const qreal y = rowY(j);
                // With the left names on, a row whose diagonal is on this page carries its name
                // twice.
                if (leftBand) {
                    const qreal room = m.nameWidth - 1.0;
                    page.texts.push_back(text(Kind::RowName, QRectF(Margin, y, room, m.h),
                        elided(stop.name, m.nameHeight, room), m.nameHeight, rightAligned));
                }
                // Stopping before j keeps boarding ahead of alighting, the order fare() requires;
                // the first stop's row therefore has no fares.
                for (int i = c0; i < std::min(j, c1); ++i) {
                    const QRectF cell(columnX(i), y, m.w, m.h);
                    page.cells.push_back(cell);
                    page.texts.push_back(text(
                        Kind::Fare, cell, fareText(source.fare(i, j)), m.fareHeight, centre));
                }
                if (j >= c0 && j < c1) {
                    const QRectF cell(columnX(j), y, m.w, m.h);
                    page.shaded.push_back(cell);
                    page.cells.push_back(cell);
                    page.texts.push_back(text(Kind::DiagonalTicket, cell,
                        QString::number(stop.ticketNo), m.fareHeight, centre, true));
                    const qreal from = cell.right() + 1.0;
                    // The name may run up to the right margin, which can be more than the space
                    // reserved for it, but no further than MaxNameWidth.
                    const qreal room = std::min(right - from, MaxNameWidth);
                    page.texts.push_back(text(Kind::DiagonalName, QRectF(from, y, room, m.h),
                        elided(stop.name, m.nameHeight, room), m.nameHeight, leftAligned));
                }
            }
            out.pages.push_back(std::move(page));
        }
    }

    const int pages = static_cast<int>(out.pages.size());
    const qreal titleHeight = 5.0;
    for (int p = 0; p < pages; ++p) {
        Page &page = out.pages[static_cast<size_t>(p)];
        const QString title = titleText(source);
        page.texts.push_back(text(Kind::Title,
            QRectF(Margin, Margin, std::min(availW, textWidth(title, titleHeight) + 2.0),
                TitleHeight - 2.0),
            title, titleHeight, leftAligned, true));
        // Title and date share one line: the date's box spans the whole width and its text is
        // aligned to the right.
        page.texts.push_back(text(Kind::Date, QRectF(Margin, Margin, availW, TitleHeight - 2.0),
            dateText(source.date), 3.5, rightAligned));
        page.texts.push_back(text(Kind::PageNumber,
            QRectF(Margin, paperMm.height() - Margin - FooterHeight + 2.0, availW,
                FooterHeight - 2.0),
            pageText(p + 1, pages), 3.0, centre));
    }
    return out;
}

} // namespace FareTableLayout
