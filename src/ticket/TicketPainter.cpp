/*
 * Draws a ticket from a plug-in's list of items and the values of the moment, and gives its text
 * as one line. The work is split by changesPerStop(): form() draws the items that stay the same
 * onto a transparent image, and print() lays that image on the target and adds the changing ones.
 * draw() makes a new form for each call, while paint() keeps one in the object and redraws it only
 * when the size or the shown company differs, or after forget().
 */
#include "ticket/TicketPainter.h"

#include "platform/Fonts.h"
#include "ticket/Nw7.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

// Fields that are not numbers give 0; fieldText() calls this only for the three that are.
qint64 numberOf(TicketPlugin::Field field, const TicketPainter::Values &values)
{
    switch (field) {
    case TicketPlugin::Field::RouteNumber: return values.routeNumber;
    case TicketPlugin::Field::TicketNumber: return values.ticketNumber;
    case TicketPlugin::Field::StopNumber: return values.stopNumber;
    default: break;
    }
    return 0;
}

// The first characters of a text, a character outside the basic plane kept
// whole or left out.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // With length 3 and a high surrogate at index 2, its other half at index 3 would be lost, so
    // only two units are kept. length has to be at least 1 for this look-up.
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

QString faceName(TicketPlugin::Face face)
{
    switch (face) {
    case TicketPlugin::Face::Gothic: return Fonts::gothic();
    case TicketPlugin::Face::Mincho: return Fonts::mincho();
    case TicketPlugin::Face::PGothic: break;
    }
    return Fonts::pGothic();
}

void drawText(QPainter &painter, const TicketPlugin::TextStyle &style, const QString &text)
{
    if (text.isEmpty())
        return;
    QFont font(faceName(style.face));
    font.setPixelSize(style.size);
    font.setBold(style.bold);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(text);
    // Text too wide is squeezed sideways only, its height unchanged. An advance of 100 with
    // maxWidth 80 gives scale 0.8 and width 80; centred on x = 50 it starts at 10.
    double scale = 1.0;
    if (style.maxWidth > 0 && advance > style.maxWidth)
        scale = double(style.maxWidth) / advance;
    const double width = advance * scale;
    double left = style.x;
    if (style.align == TicketPlugin::Align::Center)
        left -= width / 2;
    else if (style.align == TicketPlugin::Align::Right)
        left -= width;

    // The shift, the scale and the smoothing belong to this text alone; without save and restore
    // they would carry over to the items drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // style.y is the top of the text, but drawText() takes the baseline, hence the ascent.
    painter.translate(left, style.y + metrics.ascent());
    painter.scale(scale, 1.0);
    painter.drawText(0, 0, text);
    painter.restore();
}

void drawBox(QPainter &painter, const TicketPlugin::Box &box)
{
    const QRect area(box.x, box.y, box.width, box.height);
    // When the strips of two opposite sides would meet, there is no inside left: a box 10 by 6
    // with lines of 3 is simply filled.
    if (box.fill || 2 * box.lineWidth >= std::min(box.width, box.height)) {
        painter.fillRect(area, Qt::black);
        return;
    }
    // Four strips inside the box, so that its outline never grows past it.
    const int w = box.lineWidth;
    painter.fillRect(QRect(area.left(), area.top(), area.width(), w), Qt::black);
    // QRect::bottom() is the last row inside, not the one after it. A box at y = 10, 20 high, has
    // bottom 29; with w = 2 the strip starts at 28 and covers rows 28 and 29.
    painter.fillRect(QRect(area.left(), area.bottom() - w + 1, area.width(), w), Qt::black);
    painter.fillRect(QRect(area.left(), area.top(), w, area.height()), Qt::black);
    painter.fillRect(QRect(area.right() - w + 1, area.top(), w, area.height()), Qt::black);
}

void drawLine(QPainter &painter, const TicketPlugin::Line &line)
{
    QPen pen(Qt::black);
    pen.setWidth(line.width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // A flat cap adds nothing beyond the end points, so a line without length has no area to
    // paint; one pixel stands for it.
    if (line.x1 == line.x2 && line.y1 == line.y2)
        painter.fillRect(QRect(line.x1, line.y1, 1, 1), Qt::black);
    else
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
}

void drawBarcode(
    QPainter &painter, const TicketPlugin::Barcode &barcode, const TicketPainter::Values &values)
{
    // A text that does not fit the barcode gives an empty pattern, and then not even the white
    // background is drawn.
    const QString pattern = Nw7::pattern(TicketPainter::barcodeText(barcode, values));
    if (pattern.isEmpty())
        return;
    // The quiet zones are cleared too, whatever was drawn there before.
    painter.fillRect(QRect(barcode.x, barcode.y, barcode.totalWidth(), barcode.height), Qt::white);
    // The quiet zone is counted in narrow widths: with x = 10, quietZone = 10 and narrow = 2 the
    // first bar starts at 30.
    int x = barcode.x + barcode.quietZone * barcode.narrow;
    const QList<int> widths = Nw7::elementWidths(pattern, barcode.narrow, barcode.wide());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // Even indexes are bars; spaces only move x on and leave the white background showing.
        if (i % 2 == 0)
            painter.fillRect(QRect(x, barcode.y, widths[i], barcode.height), Qt::black);
        x += widths[i];
    }
}

} // namespace

QString TicketPainter::fieldText(
    const TicketPlugin &plugin, const TicketPlugin::FieldText &field, const Values &values)
{
    QString text;
    switch (field.field) {
    case TicketPlugin::Field::StopName:
        text = cut(values.stopName, TicketPlugin::MaxStopTextLength);
        break;
    case TicketPlugin::Field::Date: text = values.date; break;
    case TicketPlugin::Field::Time: text = values.time; break;
    case TicketPlugin::Field::CompanyName:
        if (values.companyIndex >= 0 && values.companyIndex < plugin.companies.size())
            text = plugin.companies[values.companyIndex];
        break;
    case TicketPlugin::Field::RouteNumber:
    case TicketPlugin::Field::TicketNumber:
    case TicketPlugin::Field::StopNumber: {
        const qint64 number = numberOf(field.field, values);
        // The sign is taken off before padding and put in front afterwards, so -5 with three
        // digits becomes "-005" when zero-filled, not "0-5". A number longer than field.digits is
        // kept whole.
        QString digits = QString::number(number < 0 ? -number : number);
        if (digits.size() < field.digits)
            digits = digits.rightJustified(
                field.digits, field.zeroFill ? QLatin1Char('0') : QLatin1Char(' '));
        text = number < 0 ? QStringLiteral("-") + digits : digits;
        break;
    }
    }
    // Without a value the prefix and suffix are dropped too, so no label stands alone on the
    // ticket.
    if (text.isEmpty())
        return {};
    // A stop name can be far longer than a ticket shows; what lies past
    // this would cost time at every step and still be cut off or narrowed
    // to nothing.
    return cut(field.prefix + text + field.suffix, TicketPlugin::MaxStopTextLength);
}

QString TicketPainter::barcodeText(const TicketPlugin::Barcode &barcode, const Values &values)
{
    QString text(barcode.start);
    for (const TicketPlugin::BarcodePart &part : barcode.parts) {
        if (!part.field) {
            text += part.fixed;
            continue;
        }
        const qint64 number = numberOf(*part.field, values);
        const QString digits = QString::number(number);
        // A number that is negative or too long voids the whole barcode instead of being shortened
        // into a different one. With width 4, 37 becomes "0037" and 12345 gives an empty text.
        if (number < 0 || digits.size() > part.width)
            return {};
        text += digits.rightJustified(part.width, QLatin1Char('0'));
    }
    return text + barcode.stop;
}

QString TicketPainter::readText(const TicketPlugin &plugin, const Values &values)
{
    QStringList parts;
    for (const TicketPlugin::Item &item : plugin.items) {
        QString text;
        if (const auto *fixed = std::get_if<TicketPlugin::Text>(&item))
            text = fixed->text;
        else if (const auto *field = std::get_if<TicketPlugin::FieldText>(&item))
            text = fieldText(plugin, *field, values);
        // Padding blanks and line breaks shrink to single spaces here. Lines, boxes and barcodes
        // leave the text empty and add nothing.
        text = text.simplified();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

QImage TicketPainter::form(const TicketPlugin &plugin, int companyIndex)
{
    // Transparent where nothing is printed, so that the form lies on any
    // picture box as the items themselves would.
    QImage image(plugin.width, plugin.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    Fonts::installSubstitutions();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Only the company is set; the other values keep their defaults, so an item that depends on
    // them has to count as changing per stop.
    Values values;
    values.companyIndex = companyIndex;
    for (const TicketPlugin::Item &item : plugin.items) {
        if (TicketPlugin::changesPerStop(item))
            continue;
        if (const auto *text = std::get_if<TicketPlugin::Text>(&item))
            drawText(painter, text->style, text->text);
        else if (const auto *field = std::get_if<TicketPlugin::FieldText>(&item))
            drawText(painter, field->style, fieldText(plugin, *field, values));
        else if (const auto *line = std::get_if<TicketPlugin::Line>(&item))
            drawLine(painter, *line);
        else if (const auto *box = std::get_if<TicketPlugin::Box>(&item))
            drawBox(painter, *box);
    }
    return image;
}

void TicketPainter::print(
    const TicketPlugin &plugin, const QImage &form, QImage &target, const Values &values)
{
    if (target.isNull())
        return;
    Fonts::installSubstitutions();
    QPainter painter(&target);
    // Drawing stays within the ticket's own area, so a larger target keeps its remaining pixels.
    painter.setClipRect(QRect(0, 0, plugin.width, plugin.height));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The form goes first, so changing items lie above fixed ones whatever their order in the
    // list. What the target already held shows through the transparent parts.
    painter.drawImage(0, 0, form);
    for (const TicketPlugin::Item &item : plugin.items) {
        if (!TicketPlugin::changesPerStop(item))
            continue;
        if (const auto *field = std::get_if<TicketPlugin::FieldText>(&item))
            drawText(painter, field->style, fieldText(plugin, *field, values));
        else if (const auto *barcode = std::get_if<TicketPlugin::Barcode>(&item))
            drawBarcode(painter, *barcode, values);
    }
}

void TicketPainter::draw(const TicketPlugin &plugin, QImage &target, const Values &values)
{
    if (target.isNull())
        return;
    print(plugin, form(plugin, values.companyIndex), target, values);
}

void TicketPainter::paint(const TicketPlugin &plugin, QImage &target, const Values &values)
{
    if (target.isNull())
        return;
    // A company that the form does not show, or an index past the list,
    // draws the same form as none.
    const bool showsCompany
        = std::any_of(plugin.items.begin(), plugin.items.end(), [](const auto &item) {
              const auto *field = std::get_if<TicketPlugin::FieldText>(&item);
              return field != nullptr && field->field == TicketPlugin::Field::CompanyName;
          });
    // With three companies, index 5 becomes -1 like no choice at all, so switching between such
    // values reuses the kept form.
    const int company
        = showsCompany && values.companyIndex >= 0 && values.companyIndex < plugin.companies.size()
        ? values.companyIndex
        : -1;
    const QSize size(plugin.width, plugin.height);
    // Only the size and the company are compared, not the plug-in's items: forget() has to come
    // first when another plug-in of the same size is to be painted.
    if (m_form.isNull() || m_formSize != size || m_formCompany != company) {
        m_form = form(plugin, company);
        m_formSize = size;
        m_formCompany = company;
        ++m_formDraws;
    }
    print(plugin, m_form, target, values);
}

void TicketPainter::forget()
{
    // A null image alone forces the redraw in paint(), so the remembered size and company can stay
    // as they are.
    m_form = QImage();
}
