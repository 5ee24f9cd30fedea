/*
 * Builds two candidate paths for one file name and lets choose() pick from them by its arguments
 * alone, while current() asks the disk, unless an override folder settles both paths.
 */
#include "settings/SettingsLocation.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SettingsLocation {

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString fileName()
{
    return AppInfo::executableBaseName() + QStringLiteral(".in4");
}

} // namespace

Paths choose(const QString &besideFile, bool besideFolderWritable, const QString &userFile,
    bool userFileExists)
{
    if (besideFolderWritable)
        return {besideFile, besideFile};
    // First run from a read-only folder: {beside, user}; once the user's file exists: {user,
    // user}.
    return {userFileExists ? userFile : besideFile, userFile};
}

Paths current()
{
    if (!folderOverride().isEmpty()) {
        const QString file = QDir(folderOverride()).filePath(fileName());
        return {file, file};
    }
    const QString besideFolder = AppInfo::executableDir();
    const QString beside = QDir(besideFolder).filePath(fileName());
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without a user folder both candidates are the same path, so either branch of choose() gives
    // it.
    const QString user = userFolder.isEmpty() ? beside : QDir(userFolder).filePath(fileName());
    return choose(beside, QFileInfo(besideFolder).isWritable(), user, QFileInfo(user).isFile());
}

void setFolderOverride(const QString &folder)
{
    // An empty string ends the override.
    folderOverride() = folder;
}

} // namespace SettingsLocation
