#pragma once

#include <QString>

// Finding a data file in a folder the way users name them: files copied
// from another system often have their names in another case (12.HY3).
namespace FolderSearch {

// The regular file called name in folder (empty for the working folder, or
// ending in "/"); failing that, the one whose name differs only in case,
// the first by name when there are several. Empty when there is neither.
QString findFile(const QString &folder, const QString &name);

} // namespace FolderSearch
