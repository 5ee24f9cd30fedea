/*
 * Draws a laid-out fare table with QPainter, page by page, on whatever paged device it is given.
 * paint() takes the paper from the device, lays the table out for it, and sets up coordinates that
 * start at the paper's corner before drawing. pdf() prepares a writer over a buffer in memory and
 * sends it through the same paint().
 */
#include "print/FareTablePainter.h"

#include "platform/Fonts.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace FareTablePainter {

namespace {

// The painter works in tenths of a millimetre, so that the fonts' whole
// pixel sizes still come in fine steps.
constexpr qreal Unit = 10.0;

QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * Unit, mm.y() * Unit, mm.width() * Unit, mm.height() * Unit);
}

void drawPage(QPainter &painter, const FareTableLayout::Page &page, const QFont &face)
{
    // The shading goes down first and without an outline, so that the frames drawn afterwards stay
    // visible on top of it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe4, 0xe4, 0xe4));
    for (const QRectF &cell : page.shaded)
        painter.drawRect(units(cell));
    QPen line(Qt::black);
    line.setWidthF(0.25 * Unit);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    for (const QRectF &cell : page.cells)
        painter.drawRect(units(cell));
    for (const FareTableLayout::Text &t : page.texts) {
        if (t.text.isEmpty())
            continue;
        QFont font = face;
        // A font's pixel size is a whole number above 0: a height of 3.3 mm becomes 33 units.
        font.setPixelSize(std::max(1, qRound(t.height * Unit)));
        font.setBold(t.bold);
        painter.setFont(font);
        painter.drawText(units(t.rect), t.align | Qt::TextSingleLine, t.text);
    }
}

} // namespace

QSizeF paperOf(const QPagedPaintDevice &device)
{
    return device.pageLayout().fullRect(QPageLayout::Millimeter).size();
}

bool paint(QPagedPaintDevice &device, const FareTableSource &source)
{
    const FareTableLayout::Layout layout = FareTableLayout::layout(source, paperOf(device));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // From the paper's corner, whatever margins the device keeps.
    const QPageLayout pageLayout = device.pageLayout();
    const QRectF paintRect = pageLayout.paintRect(QPageLayout::Millimeter);
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    // At 300 dpi a millimetre is about 11.8 dots, so one unit is about 1.18. Scaling comes before
    // the shift, which is therefore given in units too.
    painter.scale(dotsPerMm / Unit, device.logicalDpiY() / 25.4 / Unit);
    painter.translate(-paintRect.left() * Unit, -paintRect.top() * Unit);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont face(Fonts::installedFace(Fonts::gothic()));
    face.setStyleHint(QFont::Monospace);
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        // The first page is open once the painter has begun, so a new one is asked for just
        // between pages.
        if (p > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        drawPage(painter, layout.pages[p], face);
    }
    return painter.end();
}

QByteArray pdf(const FareTableSource &source, FarePaper::Size size,
    FarePaper::Orientation orientation)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        // The inner block ends the writer's life before the buffer is closed and the bytes are
        // returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("KirevoVoz4"));
        writer.setTitle(FareTableLayout::titleText(source));
        const QPageSize page(size == FarePaper::Size::A3 ? QPageSize::A3 : QPageSize::A4);
        writer.setPageLayout(QPageLayout(page,
            orientation == FarePaper::Orientation::Landscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (!paint(writer, source))
            return {};
    }
    buffer.close();
    return bytes;
}

} // namespace FareTablePainter
