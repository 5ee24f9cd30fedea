#pragma once

#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsTable.h"
#include "platform/WholeFileSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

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
// announcement file only when it is written): the ones it replaces.
QStringList existingFiles(
    const QString &fareFolder, const QString &tapeFolder, int number, bool withTape);

// The bytes of an import, made before anything is written.
struct Prepared
{
    QByteArray fare;
    QByteArray tape; // empty without announcements
    qsizetype tapeEntries = 0;
    QString name;
    qsizetype stops = 0;
    qsizetype pairs = 0; // pairs of a boarding stop before an alighting stop
    qsizetype pairsWithoutFare = 0;
    QString overShown; // fares the board cannot show whole, said at import
    std::optional<GtfsTable::Error> error;
};
Prepared prepare(const GtfsFeed &feed, int route, const GtfsFeed::Pattern &pattern,
    bool keepPoleNames, bool withTape);

// Writes the prepared files, all of them or none; an empty text when all
// were written, else which file failed, why, and that the old ones stand.
QString write(const Files &files, const Prepared &prepared, const WholeFileSet::Fault &fault = {});

// What a failed set of files says: the file, the reason, and whether the
// old files are as they were.
QString failureText(const WholeFileSet::Result &result);

} // namespace GtfsRouteImport
