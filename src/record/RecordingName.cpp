/*
 * Puts together the file name of a live recording and derives numbered variants of a path.
 */
#include "record/RecordingName.h"

#include <QFileInfo>

QString RecordingName::fileName(const QDateTime &when, const QString &route, const QString &suffix)
{
    QString name
        = QStringLiteral("KirevoVoz4-") + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString cleaned;
    for (const QChar c : route.trimmed()) {
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c == QLatin1Char(':') || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('|');
        // One character replaces one, so "12/3" becomes "12_3" and keeps its length.
        cleaned += bad ? QLatin1Char('_') : c;
    }
    // A route of blanks alone was trimmed to nothing and adds no part.
    if (!cleaned.isEmpty())
        name += QStringLiteral("-系統") + cleaned.left(32);
    return name + QLatin1Char('.') + suffix;
}

QString RecordingName::numbered(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Only the last suffix moves behind the number: "a.b.webm" with n 2 gives "a.b-2.webm".
    QString stem = path;
    if (!suffix.isEmpty())
        stem.chop(suffix.size() + 1);
    return stem + QLatin1Char('-') + QString::number(n)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}
