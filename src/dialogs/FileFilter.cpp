#include "dialogs/FileFilter.h"

#include <QChar>

namespace FileFilter {

QStringList fromNulList(QStringView filter)
{
    QStringList entries;
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < filter.size(); ++i) {
        if (filter[i] == QChar(u'\0')) {
            parts.append(filter.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    // A last part without its NUL still counts: callers may drop the end.
    if (start < filter.size())
        parts.append(filter.mid(start).toString());

    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        if (description.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            continue;
        const QString joined = patterns.join(u' ');
        // A description that already names its patterns is shown as it is.
        if (description.endsWith(u'(' + joined + u')'))
            entries.append(description);
        else
            entries.append(description + QStringLiteral(" (") + joined + u')');
    }
    return entries;
}

} // namespace FileFilter
