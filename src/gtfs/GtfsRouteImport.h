#pragma once

#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsTable.h"
#include "platform/WholeFileSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// What importing one stop pattern of a feed makes and where it goes: the
// fare data file under a route number, the route's name beside it, and
// the route's announcement file. The dialog and the tool share it.
namespace GtfsRouteImport {

// The route's short name when it is a route number that is free ("12",
// "０１２"), else the first free number from 1; 0 when none is free.
int proposeNumber(const QString &shortName, const std::set<int> &taken);

// The name the route keeps: its long name, else its short name and the
// pattern's headsign, else its short name.
QString routeName(const GtfsFeed::Route &route, const GtfsFeed::Pattern &pattern);

// The files an import of a route number writes (RouteFiles' targets): the
// ones the program reads when they are there, in whatever case, else
// "folder/12.hy3" and "folder/12tp.csv"; an empty folder is the working folder.
struct Files
{
    QString fare;
    QString tape;
};
Files filesFor(const QString &fareFolder, const QString &tapeFolder, int number);

// Of the files an import would write, those that are there already (the
// announcement file only when it is written): the ones it replaces. Every
// kind file beside the fare data file is among them: the import writes or
// removes each, so that no kind of an older route stays beside the new one.
QStringList existingFiles(
    const QString &fareFolder, const QString &tapeFolder, int number, bool withTape);

// The bytes of an import, made before anything is written.
struct Prepared
{
    // One kind of fares beside cash, written in a file of its own.
    struct Kind
    {
        FareKinds::Kind kind = FareKinds::Kind::Ic;
        QByteArray bytes;
        std::vector<FareRecord> records;
        qsizetype pairsWithoutFare = 0;
        QString overShown;
    };

    QByteArray fare;
    std::vector<FareRecord> records; // the cash fares
    std::vector<Kind> kinds; // the kinds the feed gives the pattern, in FareKinds::Extra order
    QStringList unmapped; // fares of the feed no kind takes
    QByteArray tape; // empty without announcements
    qsizetype tapeEntries = 0;
    QString name;
    qsizetype stops = 0;
    qsizetype pairs = 0; // pairs of a boarding stop before an alighting stop
    qsizetype pairsWithoutFare = 0;
    QString overShown; // fares the board cannot show whole, said at import
    std::optional<GtfsTable::Error> error;
};
// childCategory: the rider category of the child's fares, by default the
// feed's own (GtfsFeed::defaultChildCategory); -1 for none. A kind is made
// when the feed gives at least one of the pattern's pairs a fare of it.
Prepared prepare(const GtfsFeed &feed, int route, const GtfsFeed::Pattern &pattern,
    bool keepPoleNames, bool withTape, std::optional<int> childCategory = std::nullopt);

// The captions of the kinds an import writes, cash first: "現金・IC・小児".
QString kindsText(const Prepared &prepared);

// Writes the prepared files, all of them or none; an empty text when all
// were written, else which file failed, why, and that the old ones stand.
QString write(const Files &files, const Prepared &prepared, const WholeFileSet::Fault &fault = {});

// What a failed set of files says: the file, the reason, and whether the
// old files are as they were.
QString failureText(const WholeFileSet::Result &result);

} // namespace GtfsRouteImport
