// The ticket preview of the heaviest plug-in the format allows, drawn as the
// board refresh draws it at every step: the picture box cleared, then the
// library call. The first draw also makes the kept form; the steps after it
// only lay the form down and print what changes from stop to stop.
#include <benchmark/benchmark.h>

#include "ticket/TicketPlugin.h"
#include "ticket/mdlSeiriken.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A dense, many-stroked character, bold: the costliest glyph to fill.
const QChar Dense(0x9B31); // 鬱

// How the heaviest plug-in spends what the format allows on the items that
// change from stop to stop; everything else is at its limit in every case.
struct Shape
{
    const char *name;
    int textItems; // stop-name fields, bold, sharing the area equally
    int size;
    int maxWidth; // each narrowed to this
    int characters; // of each text as drawn
    int barcodes; // 40-digit barcodes, as tall as the rest of the area allows
};

const Shape Shapes[] = {
    // The whole area in the largest glyphs allowed, at their full width.
    {"two stop names of the largest glyphs", 2, TicketPlugin::MaxStopTextSize,
        int(TicketPlugin::MaxStopArea / 2 / TicketPlugin::MaxStopTextSize), 20, 0},
    // As many texts as allowed, each squeezed into a sliver.
    {"thirty-two narrowed stop names", TicketPlugin::MaxStopItems, TicketPlugin::MaxStopTextSize,
        int(TicketPlugin::MaxStopArea / TicketPlugin::MaxStopItems / TicketPlugin::MaxStopTextSize),
        TicketPlugin::MaxStopTextLength, 0},
    // As many texts as allowed, each as wide as its share of the area.
    {"thirty-two stop names of four characters", TicketPlugin::MaxStopItems, 40,
        int(TicketPlugin::MaxStopArea / TicketPlugin::MaxStopItems / 40), 4, 0},
    // Barcodes taking the whole area.
    {"barcodes", 0, 0, 0, 0, 3},
};

QJsonObject text(int y, const QString &content)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("x"), 0},
        {QStringLiteral("y"), y}, {QStringLiteral("size"), 200},
        {QStringLiteral("weight"), QStringLiteral("bold")}, {QStringLiteral("maxWidth"), 2000},
        {QStringLiteral("text"), content}};
}

// Shapes of few characters have no prefix or suffix.
bool hasAffixes(const Shape &shape)
{
    return shape.characters > TicketPlugin::MaxAffixLength;
}

QJsonObject stopName(int index, const Shape &shape)
{
    const int affix = hasAffixes(shape) ? TicketPlugin::MaxAffixLength / 2 : 0;
    return {{QStringLiteral("type"), QStringLiteral("field")},
        {QStringLiteral("field"), QStringLiteral("stopName")},
        {QStringLiteral("x"), (index % 16) * 125}, {QStringLiteral("y"), (index / 16) * 200},
        {QStringLiteral("size"), shape.size}, {QStringLiteral("weight"), QStringLiteral("bold")},
        {QStringLiteral("maxWidth"), shape.maxWidth},
        {QStringLiteral("prefix"), QString(affix, Dense)},
        {QStringLiteral("suffix"), QString(affix, Dense)}};
}

QJsonObject barcode(int y, int height)
{
    QJsonArray parts;
    for (int i = 0; i < 40; ++i)
        parts.append(QJsonObject {{QStringLiteral("field"), QStringLiteral("ticketNumber")},
            {QStringLiteral("width"), 1}});
    return {{QStringLiteral("type"), QStringLiteral("barcode")}, {QStringLiteral("x"), 0},
        {QStringLiteral("y"), y}, {QStringLiteral("height"), height}, {QStringLiteral("narrow"), 3},
        {QStringLiteral("ratio"), 3.0}, {QStringLiteral("quietZone"), 10},
        {QStringLiteral("start"), QStringLiteral("A")},
        {QStringLiteral("stop"), QStringLiteral("B")}, {QStringLiteral("parts"), parts}};
}

// 2000 x 2000, a hundred company names, 1000 items: the changing ones of
// the shape, then size-200 bold texts of dense characters up to the item
// count and file size limits, each narrowed across the whole picture.
QByteArray heaviest(const Shape &shape)
{
    QJsonArray items;
    qint64 area = 0;
    for (int i = 0; i < shape.textItems; ++i) {
        items.append(stopName(i, shape));
        area += qint64(shape.maxWidth) * shape.size;
    }
    for (int i = 0; i < shape.barcodes; ++i) {
        const int height = int((TicketPlugin::MaxStopArea - area) / shape.barcodes / 1600);
        items.append(barcode(1000 + i * height, height));
    }
    QJsonArray companies;
    for (int i = 0; i < 100; ++i)
        companies.append(QString(100, Dense));
    QJsonObject plugin {{QStringLiteral("format"), QStringLiteral("kirevo-ticket-plugin")},
        {QStringLiteral("version"), 1}, {QStringLiteral("width"), 2000},
        {QStringLiteral("height"), 2000},
        {QStringLiteral("prints"),
            QJsonObject {{QStringLiteral("date"), true}, {QStringLiteral("time"), true},
                {QStringLiteral("routeNumber"), true}, {QStringLiteral("stopName"), true},
                {QStringLiteral("barcode"), true}}},
        {QStringLiteral("barcode"),
            QJsonObject {{QStringLiteral("count"), 16}, {QStringLiteral("scheme"), 1},
                {QStringLiteral("routeMax"), 999}, {QStringLiteral("firstStop"), 1},
                {QStringLiteral("lastStop"), 300}}},
        {QStringLiteral("companies"), companies}, {QStringLiteral("items"), items}};
    const qint64 fixed = QJsonDocument(plugin).toJson(QJsonDocument::Compact).size();
    const int statics = 1000 - int(items.size());
    // Three bytes of UTF-8 a character, and some for each item's keys.
    const int length = int(
        std::min<qint64>(1000, (TicketPlugin::MaxFileSize - fixed - 4096) / statics / 3 - 40));
    for (int i = 0; i < statics; ++i)
        items.append(text((i * 7) % 1800, QString(length, Dense)));
    plugin[QStringLiteral("items")] = items;
    return QJsonDocument(plugin).toJson(QJsonDocument::Compact);
}

struct Preview
{
    const Shape &shape;
    QTemporaryDir dir;
    QString path;
    mdlSeiriken library;
    qint16 stop = 1;
    bool newGlyphs = false; // every stop's name in characters not drawn before
    int steps = 0;

    explicit Preview(const Shape &drawn, benchmark::State &state)
        : shape(drawn)
        , path(dir.filePath(QStringLiteral("heaviest.4SP")))
    {
        const QByteArray bytes = heaviest(shape);
        const TicketPlugin::ReadResult read = TicketPlugin::read(bytes);
        if (!read.ok()) {
            state.SkipWithError(qPrintable(read.error.text()));
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("cannot write the plug-in");
    }

    // One board refresh: the box cleared, then the ticket of the next stop.
    void step()
    {
        QImage box(2000, 2000, QImage::Format_RGB32);
        box.fill(Qt::white);
        // A long name, of which the ticket draws only what the shape wants.
        int length = shape.characters - (hasAffixes(shape) ? TicketPlugin::MaxAffixLength : 0);
        if (shape.characters >= TicketPlugin::MaxStopTextLength)
            length = 60000;
        QString name(length, QChar(Dense.unicode() + stop % 40));
        if (newGlyphs) {
            for (qsizetype i = 0; i < name.size(); ++i)
                name[i] = QChar(
                    char16_t(0x4E00 + (steps * TicketPlugin::MaxStopTextLength + i) % 20900));
        }
        ++steps;
        library.Kirevo_DrawSeiriken(path, box, name, QStringLiteral("05-01-2024"),
            QStringLiteral("08:15:%1").arg(stop % 60, 2, 10, QLatin1Char('0')), 999, stop, stop,
            99);
        benchmark::DoNotOptimize(box.constBits());
        stop = qint16(stop % 300 + 1);
    }
};

void BM_HeaviestTicketFirstDraw(benchmark::State &state)
{
    const Shape &shape = Shapes[state.range(0)];
    state.SetLabel(shape.name);
    for (auto _ : state) {
        state.PauseTiming();
        auto preview = std::make_unique<Preview>(shape, state);
        if (state.error_occurred())
            break;
        state.ResumeTiming();
        preview->step();
        state.PauseTiming();
        preview.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeaviestTicketFirstDraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_HeaviestTicketStep(benchmark::State &state)
{
    const Shape &shape = Shapes[state.range(0)];
    state.SetLabel(shape.name);
    Preview preview(shape, state);
    preview.step();
    for (auto _ : state)
        preview.step();
    if (preview.library.painter().formDraws() != 1)
        state.SkipWithError("the form was drawn again at a step");
}
BENCHMARK(BM_HeaviestTicketStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Steps whose stop names are all in characters that no stop showed before:
// the glyph cache is filled at each of them.
void BM_HeaviestTicketStepNewGlyphs(benchmark::State &state)
{
    const Shape &shape = Shapes[state.range(0)];
    state.SetLabel(shape.name);
    Preview preview(shape, state);
    preview.newGlyphs = true;
    preview.step();
    for (auto _ : state)
        preview.step();
}
BENCHMARK(BM_HeaviestTicketStepNewGlyphs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
