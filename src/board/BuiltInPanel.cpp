/*
 * Paints the picture of a fare panel: housing, screws, stop-name column, a cell for each fare box,
 * and the printed legends. The rectangle functions turn tables of twips into pixels,
 * standardLayout gathers them, and draw paints whatever layout it is given, so other box
 * arrangements can use the same painting. Drawing runs from back to front, and later parts cover
 * the edges of earlier ones. Fares and stop names are not painted here; their places stay dark.
 */
#include "board/BuiltInPanel.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kRowY[4] = {660, 1350, 2040, 2730};
// The steps are uneven (870, then 855 around the middle, then 870), so a column cannot be computed
// from the first one and a fixed pitch.
constexpr int kColumnX[8] = {1245, 2115, 2985, 3855, 4710, 5565, 6435, 7305};
constexpr int kBoxWidth = 765, kBoxHeight = 390;

constexpr int kLabelRowY[4] = {390, 1110, 1785, 2475};
constexpr int kFirstLabelRowX[8] = {1245, 2085, 2955, 3825, 4680, 5535, 6405, 7275};
constexpr int kLabelRowX[8] = {1230, 2092, 2962, 3832, 4687, 5542, 6412, 7282};
constexpr int kLabelWidth = 810, kLabelHeight = 315;

constexpr int kClockX[2] = {5445, 5850};
constexpr int kClockY = 30, kClockWidth = 390, kClockHeight = 300;

int px(int twips)
{
    return BuiltInPanel::toPixels(twips);
}

QFont panelFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("IPAPGothic"));
    // Set in pixels rather than points, so that the text fits its fixed rectangles at any screen
    // resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A sunken frame: dark above and left, light below and right.
void sunken(QPainter &p, const QRect &r, const QColor &fill)
{
    // The fill comes first because the lines lie inside the rectangle. The light lines come last
    // and so take the two shared corners, bottom left and top right.
    p.fillRect(r, fill);
    p.setPen(QColor(0x08, 0x08, 0x0a));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x4a, 0x4d, 0x54));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A small rounded tag with a word on it, for the legend of the top band.
int tag(QPainter &p, int x, int y, const QString &word, const QColor &back, const QColor &ink)
{
    const QFont font = panelFont(11, true);
    p.setFont(font);
    // The 10 extra pixels leave 5 on each side of the centred word.
    const int width = QFontMetrics(font).horizontalAdvance(word) + 10;
    const QRect r(x, y, width, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, word);
    // The right edge is returned so that the caller can set the next piece beside it.
    return x + width;
}

void screw(QPainter &p, QPointF centre)
{
    // The bright spot sits up and to the left of the centre, as if lit from there.
    QRadialGradient shine(centre + QPointF(-1, -1), 4);
    shine.setColorAt(0, QColor(0xa8, 0xab, 0xb0));
    shine.setColorAt(1, QColor(0x4a, 0x4c, 0x50));
    p.setPen(QColor(0x10, 0x10, 0x12));
    p.setBrush(shine);
    p.drawEllipse(centre, 3.5, 3.5);
    p.setPen(QColor(0x26, 0x27, 0x2a));
    p.drawLine(centre + QPointF(-2, 2), centre + QPointF(2, -2));
}

} // namespace

// Boxes count from 1, row by row with 8 in each. Box 10 gives row 1 and column 1, so its corner is
// (2115, 1350) twips. A number outside 1 to 32 gives a null rectangle.
QRect BuiltInPanel::fareBoxRect(int i)
{
    if (i < 1 || i > 32)
        return {};
    const int row = (i - 1) / 8, column = (i - 1) % 8;
    return {px(kColumnX[column]), px(kRowY[row]), px(kBoxWidth), px(kBoxHeight)};
}

QRect BuiltInPanel::labelRect(int i)
{
    if (i < 1 || i > 32)
        return {};
    const int row = (i - 1) / 8, column = (i - 1) % 8;
    // The top row of labels has its own columns: label 2 starts at 2085 twips, but label 10, right
    // below it, at 2092.
    const int x = row == 0 ? kFirstLabelRowX[column] : kLabelRowX[column];
    return {px(x), px(kLabelRowY[row]), px(kLabelWidth), px(kLabelHeight)};
}

QRect BuiltInPanel::clockRect(int i)
{
    // This index counts from 0, unlike those of the boxes and labels.
    if (i < 0 || i > 1)
        return {};
    return {px(kClockX[i]), px(kClockY), px(kClockWidth), px(kClockHeight)};
}

BuiltInPanel::Layout BuiltInPanel::standardLayout()
{
    Layout layout;
    layout.size = boardSize();
    // Appended in order, so box i stands at list index i - 1, with its label at the same index.
    for (int i = 1; i <= 32; ++i) {
        layout.boxes.append(fareBoxRect(i));
        layout.labels.append(labelRect(i));
    }
    layout.stopName = stopNameRect();
    return layout;
}

QImage BuiltInPanel::draw()
{
    return draw(standardLayout());
}

QImage BuiltInPanel::draw(const Layout &layout)
{
    const QSize size = layout.size;
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // The housing: dark painted metal with a bevelled edge.
    QLinearGradient housing(0, 0, 0, size.height());
    housing.setColorAt(0, QColor(0x33, 0x35, 0x3a));
    housing.setColorAt(1, QColor(0x1b, 0x1c, 0x1f));
    p.fillRect(image.rect(), housing);
    const QRect edge = image.rect();
    p.setPen(QColor(0x6e, 0x71, 0x78));
    p.drawLine(edge.topLeft(), edge.topRight());
    p.drawLine(edge.topLeft(), edge.bottomLeft());
    p.setPen(QColor(0x0b, 0x0b, 0x0c));
    p.drawLine(edge.bottomLeft(), edge.bottomRight());
    p.drawLine(edge.topRight(), edge.bottomRight());

    // Smoothing is on for the round screws only; the straight one-pixel lines would blur with it.
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = size.width(), h = size.height();
    for (const QPointF c : {QPointF(8.5, 8.5), QPointF(w - 8.5, 8.5), QPointF(8.5, h - 8.5),
             QPointF(w - 8.5, h - 8.5)})
        screw(p, c);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush); // the frames below are outlines only

    // The stop-name column, deep in its own frame.
    const QRect stop = layout.stopName;
    sunken(p, stop.adjusted(-4, -4, 4, 4), QColor(0x05, 0x05, 0x06));
    p.setPen(QColor(0x22, 0x23, 0x26));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, hence the smaller adjustment on the right and below.
    p.drawRect(stop.adjusted(-2, -2, 1, 1));
    p.setFont(panelFont(10, true));
    p.setPen(QColor(0xd8, 0xd8, 0xd8));
    p.drawText(QRect(stop.left() - 6, stop.top() - 18, stop.width() + 12, 13), Qt::AlignCenter,
        QStringLiteral("停留所"));

    // The fare field behind the cells.
    const QRect first = layout.boxes.value(0), last = layout.boxes.value(layout.boxes.size() - 1);
    const QRect firstLabel = layout.labels.value(0);
    // QRect::right() is the last pixel inside, so the width ends the field 7 pixels past the last
    // box, the same margin as on the left.
    const QRect field(first.left() - 7, firstLabel.top() - 5, last.right() + 8 - (first.left() - 7),
        last.bottom() + 7 - firstLabel.top());
    sunken(p, field, QColor(0x0a, 0x0b, 0x0d));

    // Ends with the shorter list, so a box without a label, or a label without a box, gets no
    // cell.
    for (qsizetype i = 0; i < layout.boxes.size() && i < layout.labels.size(); ++i) {
        const QRect box = layout.boxes[i], label = layout.labels[i];
        // The cell runs from the top of the label to just below the box, so each label must lie
        // above its own box.
        const QRect cell(
            box.left() - 3, label.top() - 1, box.width() + 6, box.bottom() + 3 - (label.top() - 1));
        p.fillRect(cell, QColor(0x1c, 0x1e, 0x23));
        // The number plate under the ticket number.
        const QRect plate(
            cell.left() + 1, cell.top() + 1, cell.width() - 2, box.top() - 2 - cell.top());
        QLinearGradient navy(0, plate.top(), 0, plate.bottom());
        navy.setColorAt(0, QColor(0x1d, 0x33, 0x58));
        navy.setColorAt(1, QColor(0x12, 0x20, 0x3a));
        p.fillRect(plate, navy);
        p.setPen(QColor(0x3b, 0x3e, 0x45));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        // The window of the fare box.
        sunken(p, box.adjusted(-2, -2, 1, 1), QColor(0x02, 0x02, 0x02));
    }

    // The legend of the top band: which line of a cell is which.
    int x = first.left() - 3;
    x = tag(
        p, x, 4, QStringLiteral("整理券番号"), QColor(0x1d, 0x33, 0x58), QColor(0xff, 0xff, 0xff));
    p.setFont(panelFont(10, false));
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawText(QRect(x + 2, 4, 18, 15), Qt::AlignCenter, QStringLiteral("の"));
    x = tag(
        p, x + 20, 4, QStringLiteral("運賃"), QColor(0x05, 0x05, 0x05), QColor(0xf8, 0xd2, 0x72));
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawText(
        QRect(x + 4, 4, 120, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("（単位：円）"));

    // The passengers' reminder along the bottom edge.
    p.setFont(panelFont(10, false));
    p.setPen(QColor(0xb8, 0xb8, 0xb8));
    // The height is what remains below the field, less a small gap at the bottom edge, so the text
    // stays centred for any board height.
    p.drawText(QRect(field.left(), field.bottom() + 3, field.width(), h - field.bottom() - 5),
        Qt::AlignCenter, QStringLiteral("お降りの際は整理券と運賃を運賃箱にお入れください"));
    // The painter must let go of the image before it is handed out.
    p.end();
    return image;
}
