#include "platform/FolderSearch.h"

#include <QDir>
#include <QFileInfo>

namespace FolderSearch {

Names::Names(const QStringList &regularFiles)
{
    m_exact = QSet<QString>(regularFiles.begin(), regularFiles.end());
    for (const QString &name : regularFiles) {
        QString &first = m_firstByFolded[name.toCaseFolded()];
        if (first.isEmpty() || name < first)
            first = name;
    }
}

QString Names::find(const QString &name) const
{
    if (m_exact.contains(name))
        return name;
    return m_firstByFolded.value(name.toCaseFolded());
}

QString findFile(const QString &folder, const QString &name)
{
    QString exact = folder + name;
    // Only a regular file counts: opening a FIFO of that name would block.
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList regular;
    for (const QString &candidate : dir.entryList(QDir::Files | QDir::Hidden)) {
        // A link to a device is listed among the files; only a regular file counts.
        if (candidate.compare(name, Qt::CaseInsensitive) == 0
            && QFileInfo(folder + candidate).isFile())
            regular.append(candidate);
    }
    const QString found = Names(regular).find(name);
    return found.isEmpty() ? QString() : folder + found;
}

} // namespace FolderSearch
