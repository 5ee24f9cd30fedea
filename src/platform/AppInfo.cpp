/*
 * Reads paths from Qt's application object, which must exist first, and version numbers from
 * build-time macros.
 */
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppInfo {

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

QString executableBaseName()
{
    // Only the last suffix goes: a.b.c gives a.b.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int versionMajor()
{
    return KIREVO_VERSION_MAJOR;
}
int versionMinor()
{
    return KIREVO_VERSION_MINOR;
}
int versionRevision()
{
    return KIREVO_VERSION_PATCH;
}

} // namespace AppInfo
