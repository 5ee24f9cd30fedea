#pragma once

#include <QString>

#include <optional>
#include <set>

// Where a route's files are and how they are found, for the route setting,
// the route list and the import alike: a route number and a folder give the
// fare data file "12.hy3" and the announcement file "12tp.csv", found
// whatever the case of their names.
namespace RouteFiles {

// The highest route number the panel's five route digits can enter.
inline constexpr int MaxRouteNumber = 99999;

// The folder a folder setting names: an empty setting is the working folder.
QString folderOf(const QString &setting);

// A folder with its separator appended when it is not empty and lacks one,
// ready to have a file name appended ("" stays the working folder).
QString withSeparator(const QString &folder);

// "12" gives "12.hy3".
QString fareFileName(const QString &route);

// The route's fare data file under its own name, as a message names it.
QString fareFilePath(const QString &folder, const QString &route);

// The route's fare data file as route setting opens it: the exact name when
// it is a regular file, else a regular file of the folder whose name differs
// only in case (12.HY3, copied from another system), the first by name;
// empty when there is none. Anything but a regular file is not found.
QString findFareFile(const QString &folder, const QString &route);

// The route's announcement file, found as the announcements find it.
QString findTapeFile(const QString &folder, const QString &route);

// A route's file as a new one is written: the one the program reads when
// there is one, so that a 12.HY3 is replaced rather than joined by a
// 12.hy3, else the file under its own name. `exists` says which.
struct Target
{
    QString path;
    bool exists = false;
};
Target fareFileTarget(const QString &folder, const QString &route);
Target tapeFileTarget(const QString &folder, const QString &route);

// The route of a fare data file's name ("12.hy3" and "12.HY3" give "12");
// nullopt for a file that is no fare data file (any other extension).
// A name whose base is not all digits gives its base as it stands.
std::optional<QString> routeOfFileName(const QString &fileName);

// Whether a name is all ASCII digits, as a route number's file name is.
bool allDigits(const QString &text);
// The digits as the panel enters them: "012" gives "12", "00" gives "0".
QString withoutLeadingZeros(const QString &digits);

// Why the panel cannot enter a route of a file's name (not digits, a
// leading zero, more than five digits); empty when it can.
QString numberProblem(const QString &route);

// The route numbers the panel can enter that have a fare data file in the
// folder (empty: the working folder).
std::set<int> routeNumbers(const QString &folder);

} // namespace RouteFiles
