#pragma once

#include <QString>

// Where the settings file lives: beside the executable, named after it with
// ".in4"; when that folder cannot be written (an installed program), in the
// user's configuration folder instead.
namespace SettingsLocation {

struct Paths
{
    QString read; // the file to read at start-up
    QString write; // the file to write at shutdown
    bool operator==(const Paths &) const = default;
};

// The choice itself: the beside-executable file when its folder can be
// written; otherwise the user's file, read from there when it exists and
// else from beside the executable, where an installation may ship one.
Paths choose(const QString &besideFile, bool besideFolderWritable, const QString &userFile,
    bool userFileExists);

// The paths for this process.
Paths current();

// Test seam: while set, both paths are this folder's file of the
// executable's name, so that no test touches the build or the user's folder.
void setFolderOverride(const QString &folder);

} // namespace SettingsLocation
