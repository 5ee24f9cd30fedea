/*
 * Builds and finds the paths of a route's files, and reads route numbers back out of file names.
 * The target functions resolve the folder setting, search for a file already there and fall back
 * on the plain name. routeNumbers() goes the other way, from the names in a folder to the numbers
 * that numberProblem() lets through.
 */
#include "faredata/RouteFiles.h"

#include "platform/FolderSearch.h"
#include "speech/TapeFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace RouteFiles {

namespace {

const QString FareSuffix = QStringLiteral(".hy3");

Target targetOf(const QString &found, const QString &own)
{
    return found.isEmpty() ? Target {own, false} : Target {found, true};
}

} // namespace

QString folderOf(const QString &setting)
{
    return setting.isEmpty() ? QDir::currentPath() : setting;
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString fareFileName(const QString &route)
{
    return route + FareSuffix;
}

QString fareFilePath(const QString &folder, const QString &route)
{
    return withSeparator(folder) + fareFileName(route);
}

QString findFareFile(const QString &folder, const QString &route)
{
    return FolderSearch::findFile(withSeparator(folder), fareFileName(route));
}

QString findTapeFile(const QString &folder, const QString &route)
{
    return TapeFile::findFile(withSeparator(folder), route);
}

Target fareFileTarget(const QString &folder, const QString &route)
{
    // Resolved once, so that the search and the fallback path use the same folder.
    const QString at = folderOf(folder);
    return targetOf(findFareFile(at, route), fareFilePath(at, route));
}

Target tapeFileTarget(const QString &folder, const QString &route)
{
    const QString at = folderOf(folder);
    return targetOf(findTapeFile(at, route), withSeparator(at) + TapeFile::fileName(route));
}

bool allDigits(const QString &text)
{
    // A plain range test, because QChar::isDigit() would also accept digits of other scripts, such
    // as full-width ones.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype first = 0;
    // The last digit is never skipped: "000" stops at index 2 and gives "0".
    while (first + 1 < digits.size() && digits.at(first) == u'0')
        ++first;
    return digits.mid(first);
}

std::optional<QString> routeOfFileName(const QString &fileName)
{
    // The name must be longer than the suffix, so a file called just ".hy3" gives no route.
    if (fileName.size() <= FareSuffix.size() || !fileName.endsWith(FareSuffix, Qt::CaseInsensitive))
        return std::nullopt;
    return fileName.chopped(FareSuffix.size());
}

QString numberProblem(const QString &route)
{
    if (!allDigits(route))
        return QStringLiteral("名前が系統番号ではありません（「12.hy3」のように付けます）");
    // Route setting drops leading zeros from the entered digits, so 012.hy3 is never asked for.
    const QString digits = withoutLeadingZeros(route);
    if (digits != route)
        return QStringLiteral("先頭に0のある名前は開けません（系統 %1 は「%1.hy3」を開きます）")
            .arg(digits);
    // The length is tested first because toInt() returns 0 on overflow, which would pass the
    // limit.
    if (digits.size() > 5 || digits.toInt() > MaxRouteNumber)
        return QStringLiteral("系統番号は5桁までです");
    return {};
}

std::set<int> routeNumbers(const QString &folder)
{
    std::set<int> numbers;
    const QStringList names = QDir(folderOf(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const std::optional<QString> route = routeOfFileName(name);
        // "12.hy3" and "12.HY3" in one folder both give 12, which the set keeps once.
        if (route && numberProblem(*route).isEmpty())
            numbers.insert(route->toInt());
    }
    return numbers;
}

} // namespace RouteFiles
