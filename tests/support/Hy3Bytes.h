#pragma once

#include "platform/Cp932.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Fare data file bytes written field by field, so that a test says exactly
// what is on disk without going through the writer it may be testing.
namespace Hy3Bytes {

inline QByteArray le16(int value)
{
    const auto raw = static_cast<quint16>(value);
    QByteArray out;
    out.append(static_cast<char>(raw & 0xFF));
    out.append(static_cast<char>(raw >> 8));
    return out;
}

// One record: the name as CP932 bytes, the ticket number, the first fares
// (the rest are 0).
inline QByteArray record(
    const QByteArray &nameBytes, int ticketNo, std::initializer_list<int> fares)
{
    QByteArray out = le16(int(nameBytes.size())) + nameBytes + le16(ticketNo);
    int written = 0;
    for (int fare : fares) {
        out += le16(fare);
        ++written;
    }
    for (; written < 150; ++written)
        out += le16(0);
    return out;
}

// A route of `stops` stops named "停留所n", with ticket number n, whose fare
// for ticket k at stop n is 100 n + k; the count may say otherwise, and
// `cutBytes` bytes may be taken off the end.
inline QByteArray numberedRoute(int stops, int declaredCount = -1, int cutBytes = 0)
{
    QByteArray out = le16(declaredCount < 0 ? stops : declaredCount);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {});
        // The fares sit in the last 300 bytes.
        const qsizetype fares = rec.size() - 300;
        for (int k = 1; k <= 150; ++k)
            rec.replace(fares + 2 * (k - 1), 2, le16(100 * n + k));
        out += rec;
    }
    out.chop(cutBytes);
    return out;
}

} // namespace Hy3Bytes
