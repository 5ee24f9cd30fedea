#include "platform/FolderSearch.h"

#include <QDir>
#include <QFileInfo>

namespace FolderSearch {

QString findFile(const QString &folder, const QString &name)
{
    QString exact = folder + name;
    // Only a regular file counts: opening a FIFO of that name would block.
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0
            && QFileInfo(folder + candidate).isFile())
            return folder + candidate;
    }
    return {};
}

} // namespace FolderSearch
