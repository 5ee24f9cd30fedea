// Arbitrary bytes as a ticket plug-in. Whatever the reader accepts must
// keep every item inside the picture, within the size limit, with barcode
// characters NW-7 can hold.
#include "ticket/Nw7.h"
#include "ticket/TicketPlugin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts instead of using assert, so a broken rule stops the fuzz run even in a build with NDEBUG.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Pixel positions run from 0 to width - 1 and height - 1, so a point at x == width already fails.
void checkInside(const TicketPlugin &p, int x, int y)
{
    check(x >= 0 && y >= 0 && x < p.width && y < p.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TicketPlugin::ReadResult read
        = TicketPlugin::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Refusing the input is a normal outcome, but the refusal must come with a message to show.
    if (!read.ok()) {
        check(!read.error.text().isEmpty());
        return 0;
    }
    const TicketPlugin &p = *read.plugin;
    check(p.width >= 1 && p.height >= 1 && p.width <= TicketPlugin::MaxSide
        && p.height <= TicketPlugin::MaxSide);
    const PlgInfo info = p.info();
    check(info.capabilityLines().size() == (info.barcode == 1 ? 10 : 6));
    for (const TicketPlugin::Item &item : p.items) {
        // Only the starting point of a text or field is checked here, not how far its glyphs
        // reach.
        if (const auto *text = std::get_if<TicketPlugin::Text>(&item)) {
            checkInside(p, text->style.x, text->style.y);
        } else if (const auto *field = std::get_if<TicketPlugin::FieldText>(&item)) {
            checkInside(p, field->style.x, field->style.y);
        } else if (const auto *line = std::get_if<TicketPlugin::Line>(&item)) {
            checkInside(p, line->x1, line->y1);
            checkInside(p, line->x2, line->y2);
        } else if (const auto *box = std::get_if<TicketPlugin::Box>(&item)) {
            checkInside(p, box->x, box->y);
            // The far edge is exclusive: a box at x 0 as wide as the picture passes.
            check(box->x + box->width <= p.width && box->y + box->height <= p.height);
        } else if (const auto *barcode = std::get_if<TicketPlugin::Barcode>(&item)) {
            check(p.barcode.has_value());
            check(barcode->x + barcode->totalWidth() <= p.width);
            check(barcode->y + barcode->height <= p.height);
            // With a narrow bar of 3, the wide one may be 6 to 9.
            check(barcode->wide() >= 2 * barcode->narrow && barcode->wide() <= 3 * barcode->narrow);
            QString text(barcode->start);
            // A field's value is not known here, so nines fill its width: a width of 3 adds 999.
            for (const TicketPlugin::BarcodePart &part : barcode->parts)
                text += part.field ? QString(part.width, QLatin1Char('9')) : part.fixed;
            check(!Nw7::pattern(text + barcode->stop).isEmpty());
        }
    }
    return 0;
}
