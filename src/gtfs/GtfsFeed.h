#pragma once

#include "gtfs/GtfsTable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What a feed holds for one table: a way to read its bytes piece by piece,
// or that it has no such table, or why the table could not be opened.
struct GtfsTableStream
{
    bool found = false;
    QString error; // set when the table is there but could not be opened
    CsvStream::Read read; // set when found without an error
    std::function<QString()> readError; // why the last read failed
    qint64 size = -1; // the bytes the table holds, -1 when not known beforehand

    // A found table served from bytes in memory, pieceBytes at a time.
    static GtfsTableStream fromBytes(
        const QByteArray &bytes, qsizetype pieceBytes = CsvStream::PieceBytes);
};

// Opens a table by its file name ("stops.txt").
using GtfsTableSource = std::function<GtfsTableStream(const QString &name)>;

// The part of a GTFS (GTFS-JP) feed that a fare data file needs: stops,
// routes, the stop patterns their trips follow, and the fares of GTFS
// fares v1. Identifiers are kept as the feed's bytes.
class GtfsFeed
{
public:
    struct Stop
    {
        QByteArray id;
        QString name;
        QByteArray zone;
        int parent = -1; // index of the parent station, -1 when none
        qsizetype line = 0; // line of stops.txt
    };

    // One distinct sequence of stops in one direction, with its trips.
    struct Pattern
    {
        int direction = -1; // 0 or 1; -1 when the trips give no direction
        std::vector<int> stops; // stop indexes in stop_sequence order
        int trips = 0;
        int number = 0; // from 1 within its route and direction, most trips first
        QString headsign; // trip_headsign of its first trip that has one
        qsizetype headsignLine = 0; // that trip's line of trips.txt
    };

    struct Route
    {
        QByteArray id;
        QString shortName;
        QString longName;
        QString agency; // agency_name of its agency.txt row, empty when none
    QByteArray network; // network_id, empty when none
        std::vector<Pattern> patterns; // by direction 0, 1, none, then number
    };

    // A reading in kana (language ja-Hrkt) from translations.txt, with its line.
    struct Reading
    {
        QString text;
        qsizetype line = 0;

        bool isEmpty() const { return text.isEmpty(); }
    };

    struct Fare
    {
        QByteArray id;
        QByteArray price; // as written; checked where the fare is used
        QByteArray currency;
        qsizetype line = 0; // line of fare_attributes.txt
    };

    struct FareRule
    {
        int fare = -1; // index into fares, -1 when fare_id names none
        QByteArray fareId;
        QByteArray route, origin, destination, contains; // empty: any
        qsizetype line = 0; // line of fare_rules.txt
    };

    // A rider category (rider_categories.txt) of GTFS-JP's child fares or
    // of GTFS Fares v2. A child's category is one whose id, name or
    // description says so ("child", "kid", "小児", "こども", "子供",
    // "子ども"); an adult's is the default one, or one that says "adult",
    // "大人" or "おとな".
    enum class Rider { Adult, Child, Other };
    struct RiderCategory
    {
        QByteArray id;
        QString name; // rider_category_name, else rider_category_description
        Rider rider = Rider::Other;
        qsizetype line = 0;
    };

    // A child's (or another category's) price of a fares v1 fare, from
    // GTFS-JP's fare_rider_categories.txt.
    struct RiderPrice
    {
        int fare = -1; // index into fares
        int category = -1; // index into riderCategories
        QByteArray price;
        qsizetype line = 0;
    };

    // Fares v2: how a fare is paid (fare_media.txt).
    enum class Media { Cash, Ic, Other };
    struct FareMedia
    {
        QByteArray id;
        QString name;
        int type = 0; // fare_media_type
        Media media = Media::Other;
    };

    // Fares v2: one row of fare_products.txt; a product id may have a row
    // per medium and rider category.
    struct FareProduct
    {
        QByteArray id;
        int category = -1; // index into riderCategories, -1 when none is named
        int media = -1; // index into fareMedia, -1 when none is named
        int yen = 0;
        qsizetype line = 0;
    };

    // Fares v2: one row of fare_leg_rules.txt between two areas.
    struct FareLegRule
    {
        QByteArray network; // empty: any
        int fromArea = -1; // index into areas, -1: any
        int toArea = -1;
        QByteArray product;
        qsizetype line = 0;
    };

    // With readings, translations.txt is read too, when the feed has it.
    // RoutesAndAnyFares reads the fare tables a feed has without asking for
    // any, for a list of what each route could give.
    enum class Tables { Routes, RoutesAndFares, RoutesFaresAndReadings, RoutesAndAnyFares };

    // Reads the tables the given use needs; a fault names its table, line
    // and column. With onlyRoute, the stop patterns are made for the route
    // of that route_id alone, so that only its trips' stop times are kept;
    // the other trips' stop times are still checked row by row.
    std::optional<GtfsTable::Error> load(
        const GtfsTableSource &source, Tables tables, std::optional<QByteArray> onlyRoute = {});

    // The index of the route of that route_id, -1 when there is none.
    int findRoute(QByteArrayView id) const;

    // The name a board shows for a stop: its parent station's name where it
    // has one, else its own name without a trailing pole number; with
    // keepPoleNames, the stop's own name as it stands.
    QString boardName(int stop, bool keepPoleNames) const;

    // The stop whose stop_name boardName() takes: the stop or its parent.
    int boardNameStop(int stop, bool keepPoleNames) const;

    // The reading of the name boardName() gives, empty when the feed has
    // none: by the stop's id (translations v2), else by the name itself
    // (v1, and v2 rows by field_value). A pole number dropped from the name
    // is dropped from its reading too.
    Reading boardReading(int stop, bool keepPoleNames) const;

    // The reading of a text such as a headsign, by the text alone.
    Reading readingOf(const QString &text) const;

    // "南幸町１番のりば" → "南幸町": digits, half- or full-width, followed by
    // "番のりば", "番乗り場" or "番乗場" at the end are dropped, and the
    // blanks before them. A name that would be left empty stays whole.
    static QString withoutPoleNumber(const QString &name);

    std::vector<Stop> stops;
    std::vector<Route> routes;
    std::vector<Fare> fares;
    std::vector<FareRule> fareRules; // empty also when fare_rules.txt is missing
    std::vector<RiderCategory> riderCategories;
    std::vector<RiderPrice> riderPrices;
    std::vector<FareMedia> fareMedia;
    std::vector<FareProduct> fareProducts;
    std::vector<FareLegRule> fareLegRules;
    std::vector<QByteArray> areas; // area_id of areas.txt and stop_areas.txt
    std::vector<std::vector<int>> stopAreas; // by stop index: its areas
    bool hasFareAttributes = false; // fare_attributes.txt is there
    // What the feed's fares hold that no kind takes (a cEMV medium, a
    // senior's category), one line each, to be said as the rest is imported.
    QStringList unmappedFares;

    // The categories a child's fares may come from: every category that is
    // not an adult's, children's first; and the one taken unless the user
    // chooses (a child's category, -1 when there is none).
    std::vector<int> childCandidates() const;
    int defaultChildCategory() const;
    // The category of that rider_category_id, -1 when there is none.
    int findRiderCategory(QByteArrayView id) const;

    std::vector<Reading> stopReadings; // by stop index, from rows naming the stop_id
    QHash<QString, Reading> textReadings; // by the text a row translates
};
