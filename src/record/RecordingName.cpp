/*
 * Builds a recording's file name from the time, the cleaned route and the suffix.
 */
#include "record/RecordingName.h"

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
        cleaned += bad ? QLatin1Char('_') : c;
    }
    // A route of blanks alone is empty after trimming and adds nothing; longer ones are cut to 32
    // characters. "12/3" appears as "12_3".
    if (!cleaned.isEmpty())
        name += QStringLiteral("-系統") + cleaned.left(32);
    return name + QLatin1Char('.') + suffix;
}
