#pragma once

#include "faredata/FareFile.h"

#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <span>
#include <vector>

class DataIo;

// What a printed fare table shows: the route's number, name and date, and
// its stops in route order with their fares.
struct FareTableSource
{
    QString routeNo;
    QString routeName;
    QDate date;
    std::vector<FareRecord> stops;

    // The first `count` rows of the loaded fare table.
    static FareTableSource fromTable(const DataIo &table, int count);

    int stopCount() const { return static_cast<int>(stops.size()); }
    // What a passenger who boarded at stop `boarding` (holding that stop's
    // ticket number) pays leaving at stop `alighting`, both 0-based and
    // boarding before alighting; nullopt when the boarding stop's ticket
    // number is outside 1 ... 150, so that the file has no fare for it.
    std::optional<qint16> fare(int boarding, int alighting) const;
};

// The paper sizes the dialog offers; any other size a printer gives is laid out as well.
namespace FarePaper {
enum class Size { A4, A3 };
enum class Orientation { Portrait, Landscape };
// Width and height in millimetres.
QSizeF sizeMm(Size size, Orientation orientation);
} // namespace FarePaper

// The fare table laid out on pages, in millimetres from the paper's corner:
// the staircase triangle of fares, each row the stop where one alights and
// each column the stop where one boarded; the stop's ticket number sits on
// the diagonal with its name written beside it, in the empty corner. A
// table too large for one page at the smallest legible cells is cut into
// tiles, each with the heading, the column's ticket numbers and, when the
// rows' beginnings lie on another page, the rows' stop names repeated.
namespace FareTableLayout {

// The smallest cells a fare is still read in, and the largest a short
// route is blown up to.
inline constexpr qreal MinCellWidth = 9.0;
inline constexpr qreal MinCellHeight = 6.0;
inline constexpr qreal MaxScale = 1.8;
inline constexpr qreal Margin = 10.0;
inline constexpr qreal TitleHeight = 12.0;
inline constexpr qreal FooterHeight = 7.0;
// The widest a stop name's space grows; a longer name is cut with "…".
inline constexpr qreal MaxNameWidth = 70.0;

enum class Kind {
    Title, // 系統, number and name
    Date,
    PageNumber,
    TicketHeading, // the boarding stops' ticket numbers across the top
    CornerLabel,
    RowName, // an alighting stop's name at the left of a tile
    Fare,
    DiagonalTicket, // a stop's ticket number on the staircase's edge
    DiagonalName // its name beside it
};

struct Text
{
    Kind kind = Kind::Fare;
    QRectF rect;
    QString text;
    qreal height = 0; // of the characters, in millimetres
    int align = 0; // Qt::Alignment flags
    bool bold = false;
};

struct Page
{
    int firstColumn = 0, endColumn = 0; // boarding stops [first, end)
    int firstRow = 0, endRow = 0; // alighting stops [first, end)
    std::vector<QRectF> cells; // framed boxes
    std::vector<QRectF> shaded; // the diagonal's boxes, filled
    std::vector<Text> texts;
};

struct Layout
{
    QSizeF paper; // millimetres
    qreal cellWidth = 0, cellHeight = 0;
    std::vector<Page> pages;
};

// The width of a text in the printing face at a character height, in the
// same unit: the gothic face is fixed-pitch, a full-width character as
// wide as it is high and a half-width one half that.
qreal textWidth(const QString &text, qreal height);
// The text cut with "…" to fit the width.
QString elided(const QString &text, qreal height, qreal width);

// The heading's texts.
QString titleText(const FareTableSource &source);
QString dateText(const QDate &date);
QString pageText(int page, int pages);
QString fareText(std::optional<qint16> fare);

Layout layout(const FareTableSource &source, const QSizeF &paperMm);

} // namespace FareTableLayout
