#pragma once

#include <QString>

// Where the program lives and what it is called; the settings file and the
// captions are named after the executable.
namespace AppInfo {

QString executableDir();
QString executableBaseName();
int versionMajor();
int versionMinor();
int versionRevision();

} // namespace AppInfo
