/*
 * Draws tickets into images and checks the pixels, and checks the texts that go into them.
 * Plug-ins start as JSON from PluginFixture, are changed where a case needs it and pass through
 * TicketPlugin::read before they are drawn with one shared set of values. The static
 * TicketPainter::draw makes a whole ticket at once, while a TicketPainter object keeps the
 * unchanging form between calls to paint. Tests of the kept form therefore compare paint with a
 * fresh draw of the same values and count how often the form was drawn.
 */
#include <gtest/gtest.h>

#include "DarkPixels.h"
#include "PluginFixture.h"

#include "ticket/Nw7.h"
#include "ticket/TicketPainter.h"

#include <QColor>
#include <QImage>

#include <functional>

namespace {

TicketPlugin pluginFrom(const QJsonObject &json)
{
    // A refused plug-in is reported with its error and replaced by an empty one, so the test goes
    // on without reading a missing result.
    TicketPlugin::ReadResult read = TicketPlugin::read(PluginFixture::bytes(json));
    EXPECT_TRUE(read.ok()) << read.error.text().toStdString();
    return read.ok() ? *read.plugin : TicketPlugin {};
}

TicketPainter::Values values()
{
    // The company index is left at its default, which means that no company is chosen. Tests that
    // need one set it themselves.
    TicketPainter::Values v;
    v.stopName = QStringLiteral("中央公園前");
    v.date = QStringLiteral("05-01-2024");
    v.time = QStringLiteral("08:15:00");
    v.routeNumber = 12;
    v.ticketNumber = 7;
    v.stopNumber = 3;
    return v;
}

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without the fill neither counting dark pixels nor
    // comparing two images would mean anything.
    image.fill(Qt::white);
    return image;
}

// The runs of one row from a start column: alternating white and black.
QList<int> runs(const QImage &image, int y, int from, int to)
{
    QList<int> out;
    // Counting starts as white, so the first entry is a white run even if the first pixel is
    // black, when it is 0. Even indexes are thus white and odd ones black: two white, three black
    // and one white pixel give {2, 3, 1}.
    bool black = false;
    int length = 0;
    for (int x = from; x < to; ++x) {
        // Only pure black counts as black; a smoothed grey pixel would be counted as white.
        const bool isBlack = image.pixel(x, y) == qRgb(0, 0, 0);
        if (isBlack != black) {
            out.append(length);
            length = 0;
            black = isBlack;
        }
        ++length;
    }
    // The loop stores a run when the colour changes, so the last one is still open here.
    out.append(length);
    return out;
}

} // namespace

TEST(TicketPainter, TheTicketNumberShowsWhereThePluginPutsIt)
{
    struct Case
    {
        int x;
        const char *align;
        QRect inked;
        QRect blank;
    };
    // The picture is 200 wide, so x = 199 is its last column and right-aligned text must end
    // there. The blank areas stop at row 44, above the barcode, whose bars begin at row 50.
    const Case cases[] = {
        {199, "right", QRect(150, 0, 50, 40), QRect(0, 0, 100, 45)},
        {0, "left", QRect(0, 0, 50, 40), QRect(100, 0, 100, 45)},
        {100, "center", QRect(75, 0, 50, 40), QRect(0, 0, 60, 45)},
    };
    for (const Case &c : cases) {
        QJsonObject json = PluginFixture::withBarcode();
        // toArray() and toObject() return copies, so the changed item has to be put back into the
        // array and the array into the plug-in.
        QJsonArray items = json[QStringLiteral("items")].toArray();
        QJsonObject number = items[0].toObject();
        number[QStringLiteral("x")] = c.x;
        number[QStringLiteral("align")] = QString::fromLatin1(c.align);
        items[0] = number;
        json[QStringLiteral("items")] = items;
        QImage image = white(200, 90);
        TicketPainter::draw(pluginFrom(json), image, values());
        EXPECT_GT(darkPixels(image, c.inked), 40) << c.align;
        EXPECT_EQ(darkPixels(image, c.blank), 0) << c.align;
    }
}

TEST(TicketPainter, NothingIsDrawnOutsideThePicture)
{
    QJsonObject json = PluginFixture::withBarcode();
    QJsonArray items = json[QStringLiteral("items")].toArray();
    // Placed to overrun two edges: 40 high from row 80 goes past the bottom at 90, and the long
    // name set below goes past the right edge at 200.
    items.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("field")},
        {QStringLiteral("field"), QStringLiteral("stopName")}, {QStringLiteral("x"), 150},
        {QStringLiteral("y"), 80}, {QStringLiteral("size"), 40}});
    items.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("line")},
        {QStringLiteral("x1"), 0}, {QStringLiteral("y1"), 89}, {QStringLiteral("x2"), 199},
        {QStringLiteral("y2"), 89}, {QStringLiteral("width"), 20}});
    json[QStringLiteral("items")] = items;

    // The picture box may be larger than the ticket; what lies beyond stays.
    QImage image(300, 160, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0xFF));
    TicketPainter::Values v = values();
    v.stopName = QStringLiteral("とても長い停留所の名前が続きます");
    TicketPainter::draw(pluginFrom(json), image, v);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x >= 200 || y >= 90) {
                ASSERT_EQ(image.pixel(x, y), qRgb(0x80, 0x80, 0xFF)) << x << "," << y;
            }
        }
    }
}

TEST(TicketPainter, TheBarcodeIsCrispAndCarriesTheTemplatesCharacters)
{
    QImage image = white(200, 90);
    TicketPainter::draw(pluginFrom(PluginFixture::withBarcode()), image, values());

    // Only pure black and pure white in the barcode's area: no smoothing.
    for (int y = 50; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_TRUE(
                image.pixel(x, y) == qRgb(0, 0, 0) || image.pixel(x, y) == qRgb(255, 255, 255))
                << x << "," << y;

    // Route 12 and ticket 7, each zero-filled to three digits; narrow 1, wide 3.
    const QList<int> row = runs(image, 65, 0, 200);
    // Index 0 is the white quiet zone of ten pixels. The bars follow from index 1, in the same bar
    // and space order as the element widths.
    QList<int> expected {10};
    expected += Nw7::elementWidths(Nw7::pattern(u"A012007B"), 1, 3);
    // Eight characters of seven elements and seven gaps make 63 entries, 64 with the quiet zone.
    // One more must follow, because the white run after the last bar is read below.
    ASSERT_GE(row.size(), expected.size() + 1);
    EXPECT_EQ(row.mid(0, expected.size()), expected);
    EXPECT_GE(row[expected.size()], 10); // the quiet zone on the right
    EXPECT_EQ(runs(image, 50, 0, 200), row); // every row the same
    EXPECT_EQ(runs(image, 79, 0, 200), row);
}

TEST(TicketPainter, ANumberTooLongForItsBarcodeWidthDrawsNoBarcode)
{
    QImage image = white(200, 90);
    TicketPainter::Values v = values();
    // Four digits do not fit the three the barcode gives to the route. Cutting them would print
    // the number of another route, so the whole barcode is left out.
    v.routeNumber = 1234;
    TicketPainter::draw(pluginFrom(PluginFixture::withBarcode()), image, v);
    EXPECT_EQ(darkPixels(image, QRect(0, 50, 200, 30)), 0);
    v.routeNumber = 12;
    // NW-7 does have a "-", so a negative number is refused by a rule of the ticket and not for
    // want of a character.
    v.ticketNumber = -1;
    EXPECT_TRUE(TicketPainter::barcodeText(
        std::get<TicketPlugin::Barcode>(pluginFrom(PluginFixture::withBarcode()).items[1]), v)
                    .isEmpty());
}

TEST(TicketPainter, FieldTexts)
{
    const TicketPlugin plugin = pluginFrom(PluginFixture::withBarcode());
    struct Case
    {
        TicketPlugin::Field field;
        int digits;
        int company;
        bool zeroFill;
        qint16 ticket;
        const char *prefix;
        QString text;
    };
    using F = TicketPlugin::Field;
    // digits is a least width and cuts nothing: 1234 stays whole at two digits. Zeros go between
    // the sign and the number and the sign is not counted, so -5 at three digits gives -005.
    // Company 2 is past the two names of the plug-in and gives an empty text, as -1 does.
    const Case cases[] = {
        {F::TicketNumber, 0, -1, false, 7, "", QStringLiteral("7")},
        {F::TicketNumber, 3, -1, true, 7, "", QStringLiteral("007")},
        {F::TicketNumber, 3, -1, false, 7, "", QStringLiteral("  7")},
        {F::TicketNumber, 2, -1, true, 1234, "", QStringLiteral("1234")},
        {F::TicketNumber, 3, -1, true, -5, "", QStringLiteral("-005")},
        {F::RouteNumber, 0, -1, false, 7, "系統 ", QStringLiteral("系統 12")},
        {F::CompanyName, 0, 1, false, 7, "", QStringLiteral("乙観光")},
        {F::CompanyName, 0, -1, false, 7, "社 ", QString()}, // none chosen: nothing, prefix too
        {F::CompanyName, 0, 2, false, 7, "", QString()},
        {F::Date, 0, -1, false, 7, "", QStringLiteral("05-01-2024")},
        {F::Time, 0, -1, false, 7, "", QStringLiteral("08:15:00")},
        {F::StopName, 0, -1, false, 7, "", QStringLiteral("中央公園前")},
    };
    for (const Case &c : cases) {
        TicketPlugin::FieldText field;
        field.field = c.field;
        field.digits = c.digits;
        field.zeroFill = c.zeroFill;
        field.prefix = QString::fromUtf8(c.prefix);
        TicketPainter::Values v = values();
        v.companyIndex = c.company;
        v.ticketNumber = c.ticket;
        EXPECT_EQ(TicketPainter::fieldText(plugin, field, v), c.text) << c.text.toStdString();
    }
}

TEST(TicketPainter, TheFormIsDrawnOnceAndWhatChangesIsPrintedAtEveryStop)
{
    using Values = TicketPainter::Values;
    using Change = std::function<void(Values &)>;
    struct Step
    {
        const char *what;
        Change change;
        // The count since the painter was made, not the draws of this step.
        int formDraws; // the form is drawn again only for another company
    };
    // The steps build on one another, as v keeps each change. Only the two that change the company
    // raise the count, from 1 to 2 and from 2 to 3; the new ticket number between them leaves it
    // at 2.
    const Step steps[] = {
        {"first stop", [](Values &) {}, 1},
        {"stop name", [](Values &v) { v.stopName = QStringLiteral("市役所"); }, 1},
        {"date", [](Values &v) { v.date = QStringLiteral("05-02-2024"); }, 1},
        {"time", [](Values &v) { v.time = QStringLiteral("08:16:40"); }, 1},
        {"route number", [](Values &v) { v.routeNumber = 345; }, 1},
        {"ticket number", [](Values &v) { v.ticketNumber = 88; }, 1},
        {"stop number", [](Values &v) { v.stopNumber = 29; }, 1},
        {"company chosen", [](Values &v) { v.companyIndex = 0; }, 2},
        {"next stop", [](Values &v) { v.ticketNumber = 89; }, 2},
        {"other company", [](Values &v) { v.companyIndex = 1; }, 3},
    };
    const TicketPlugin plugin = pluginFrom(PluginFixture::withForm());
    TicketPainter painter;
    Values v = values();
    QImage previous;
    qint64 form = 0;
    for (const Step &step : steps) {
        step.change(v);
        QImage kept = white(200, 90);
        painter.paint(plugin, kept, v);
        QImage fresh = white(200, 90);
        TicketPainter::draw(plugin, fresh, v);
        // Whatever the painter kept, its picture must equal one drawn from nothing with the same
        // values.
        EXPECT_EQ(kept, fresh) << step.what;
        // Guards against a kept form that swallows a change: each step alters something printed,
        // so its picture must differ from the last. Before the first step previous is a null
        // image, which differs from any ticket.
        EXPECT_NE(kept, previous) << step.what << " left the picture as it was";
        EXPECT_EQ(painter.formDraws(), step.formDraws) << step.what;
        // From the second step until a company is chosen, the form must be the very same image and
        // not one redrawn without being counted. form is 0 only before the first step.
        if (step.formDraws == 1 && form != 0) {
            EXPECT_EQ(painter.formKey(), form) << step.what;
        }
        form = painter.formKey();
        previous = kept;
    }

    // The kept form lies on a coloured picture box as a fresh draw does.
    QImage kept(260, 120, QImage::Format_RGB32);
    kept.fill(QColor(0x80, 0x80, 0xFF));
    // QImage copies on write, so both pictures start from the same background and drawing on one
    // leaves the other alone.
    QImage fresh = kept;
    painter.paint(plugin, kept, v);
    TicketPainter::draw(plugin, fresh, v);
    EXPECT_EQ(kept, fresh);
    // A picture of another size and colour does not make the painter draw its form again.
    EXPECT_EQ(painter.formDraws(), 3);
    EXPECT_EQ(kept.pixel(250, 110), qRgb(0x80, 0x80, 0xFF));
}

TEST(TicketPainter, AForgottenFormIsDrawnAgainForTheNextPlugin)
{
    TicketPainter painter;
    QImage image = white(200, 90);
    painter.paint(pluginFrom(PluginFixture::withForm()), image, values());
    ASSERT_EQ(painter.formDraws(), 1);

    // Same size, same company: only forgetting tells the painter that the
    // frame and the title are gone.
    const TicketPlugin bare = pluginFrom(PluginFixture::withBarcode());
    // Without this call the painter would go on laying the first plug-in's form under the second
    // one's fields.
    painter.forget();
    QImage kept = white(200, 90);
    painter.paint(bare, kept, values());
    QImage fresh = white(200, 90);
    TicketPainter::draw(bare, fresh, values());
    // forget() drops the form but not the count, which goes on from 1 to 2.
    EXPECT_EQ(painter.formDraws(), 2);
    EXPECT_EQ(kept, fresh);
}

TEST(TicketPainter, AStopNameLongerThanATicketShowsIsCut)
{
    const TicketPlugin plugin = pluginFrom(PluginFixture::withForm());
    TicketPlugin::FieldText name;
    name.field = TicketPlugin::Field::StopName;
    name.prefix = QStringLiteral("【");
    TicketPainter::Values v = values();
    v.stopName = QString(60000, QChar(0x505C));
    const QString shown = TicketPainter::fieldText(plugin, name, v);
    // The limit covers the prefix and the name together, so one character of the name makes room
    // for the bracket.
    EXPECT_EQ(shown.size(), TicketPlugin::MaxStopTextLength);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("【停停")));

    // A character outside the basic plane is kept whole or left out.
    v.stopName = QString(TicketPlugin::MaxStopTextLength - 2, QChar(0x505C)) + QStringLiteral("𠮷");
    // Bracket, name and the last character, which takes two UTF-16 units, come to one more than
    // the limit. Cutting at the limit would leave half of that character, so both units go and the
    // text ends one short.
    EXPECT_EQ(
        TicketPainter::fieldText(plugin, name, v).size(), TicketPlugin::MaxStopTextLength - 1);
}

TEST(TicketPainter, WhatTheTicketSaysIsItsTextsAndFieldsInOrder)
{
    TicketPlugin plugin = pluginFrom(PluginFixture::withBarcode());
    TicketPlugin::Text heading;
    heading.text = QStringLiteral(" 整理券 ");
    TicketPlugin::FieldText number;
    number.field = TicketPlugin::Field::TicketNumber;
    number.prefix = QStringLiteral("No.");
    TicketPlugin::FieldText company;
    company.field = TicketPlugin::Field::CompanyName; // none chosen: says nothing
    TicketPlugin::FieldText stop;
    stop.field = TicketPlugin::Field::StopName;
    // The empty company name must not leave a second space behind, and the line has no text to
    // give. What remains is trimmed and joined with single spaces, in the order of the items.
    plugin.items = {heading, company, number, TicketPlugin::Line {}, stop};
    EXPECT_EQ(TicketPainter::readText(plugin, values()), QStringLiteral("整理券 No.7 中央公園前"));
    plugin.items.clear();
    EXPECT_EQ(TicketPainter::readText(plugin, values()), QString());
}
