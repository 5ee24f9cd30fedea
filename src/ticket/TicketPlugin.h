#pragma once

#include "ticket/PlgInfo.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// A ticket plug-in: a UTF-8 JSON file that describes one ticket picture,
// what it prints, its company names and the items drawn on it. It is data
// only: nothing in it is run, and every item it places lies inside its
// picture. The reader refuses anything it does not know.
struct TicketPlugin
{
    static constexpr int MaxSide = 2000;
    static constexpr qint64 MaxFileSize = 1024 * 1024;
    // The items that change from stop to stop are drawn at every step, on
    // the GUI thread, so what they may cover is bounded to keep a step
    // inside one frame; the rest of the ticket is drawn once.
    static constexpr int MaxStopItems = 32;
    static constexpr qint64 MaxStopArea = 160'000;
    static constexpr int MaxStopTextLength = 64; // characters drawn of one such text
    // Qt keeps glyphs below 64 pixels in its glyph cache and fills larger
    // ones from their outlines at every draw, a millisecond a glyph.
    static constexpr int MaxStopTextSize = 63;
    static constexpr int MaxAffixLength = 20; // a field's prefix or suffix

    enum class Face { Gothic, Mincho, PGothic };
    enum class Align { Left, Center, Right };
    enum class Field { StopName, Date, Time, RouteNumber, TicketNumber, StopNumber, CompanyName };

    struct TextStyle
    {
        int x = 0; // the anchor: left, centre or right end by the alignment
        int y = 0; // the top of the line
        Face face = Face::Gothic;
        int size = 12; // pixels
        bool bold = false;
        Align align = Align::Left;
        int maxWidth = 0; // a longer text is narrowed to this; 0: no limit
    };
    struct Text
    {
        TextStyle style;
        QString text;
    };
    struct FieldText
    {
        TextStyle style;
        Field field = Field::StopName;
        int digits = 0; // numbers: the least number of digits
        bool zeroFill = false; // pad with zeros rather than blanks
        QString prefix;
        QString suffix;
    };
    struct Line
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 1;
    };
    struct Box
    {
        int x = 0, y = 0, width = 0, height = 0;
        int lineWidth = 1;
        bool fill = false;
    };
    // One piece of a barcode's characters: fixed characters, or a number
    // zero-filled to a width.
    struct BarcodePart
    {
        QString fixed;
        std::optional<Field> field; // RouteNumber, TicketNumber or StopNumber
        int width = 0;
    };
    struct Barcode
    {
        int x = 0, y = 0; // top-left of the area, quiet zones included
        int height = 0;
        int narrow = 1; // pixels
        double ratio = 2.5; // wide to narrow
        int quietZone = 10; // narrow widths on each side
        QChar start = QLatin1Char('A');
        QChar stop = QLatin1Char('B');
        QList<BarcodePart> parts;

        int wide() const;
        int totalWidth() const; // quiet zones included
    };
    using Item = std::variant<Text, FieldText, Line, Box, Barcode>;

    struct BarcodeFacts
    {
        int count = 0;
        int scheme = 0;
        int routeMax = 0;
        int firstStop = 0;
        int lastStop = 0;
    };

    int width = 0;
    int height = 0;
    bool printsDate = false;
    bool printsTime = false;
    bool printsRouteNumber = false;
    bool printsStopName = false;
    std::optional<BarcodeFacts> barcode; // set exactly when barcodes are printed
    QString comment;
    QStringList companies;
    QList<Item> items;

    PlgInfo info() const;

    struct Error
    {
        QString path; // a JSON path such as $.items[2].size; empty for the file itself
        QString message;
        qint64 offset = -1; // a byte offset, for text that is not JSON
        QString text() const; // path and message on one line
    };
    struct ReadResult;

    static ReadResult read(QByteArrayView bytes);
    // Reads a file; a file that is missing, not a regular file or larger
    // than MaxFileSize is refused before anything of it is read.
    static ReadResult load(const QString &path);

    static bool isNumberField(Field field);
    // Whether an item shows a value of the stop: the stop name, the date,
    // the time, a number or a barcode. The company name stays from stop to
    // stop.
    static bool changesPerStop(const Item &item);
    // What a changing item may cover, in square pixels: a text its size
    // times the width it can reach inside the picture, a barcode its area.
    qint64 stopArea(const Item &item) const;
};

struct TicketPlugin::ReadResult
{
    std::optional<TicketPlugin> plugin;
    Error error;
    bool ok() const { return plugin.has_value(); }
};
