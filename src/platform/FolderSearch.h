#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Finding a data file in a folder the way users name them: files copied
// from another system often have their names in another case (12.HY3).
namespace FolderSearch {

// The names of a folder's regular files, read once, to find names in as
// findFile finds them on the disk: the route list asks for thousands.
class Names
{
public:
    explicit Names(const QStringList &regularFiles);
    // The exact name when it is among them; failing that, the one that
    // differs only in case, the first by name when there are several.
    // Empty when there is neither.
    QString find(const QString &name) const;

private:
    QSet<QString> m_exact;
    QHash<QString, QString> m_firstByFolded;
};

// The regular file called name in folder (empty for the working folder, or
// ending in "/"); failing that, the one whose name differs only in case,
// the first by name when there are several. Empty when there is neither.
QString findFile(const QString &folder, const QString &name);

} // namespace FolderSearch
