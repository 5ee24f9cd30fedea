#pragma once

#include <QByteArray>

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

} // namespace Hy3Bytes
