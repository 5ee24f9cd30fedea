#pragma once

#include <QString>

#include <array>

// One stop of the fare table.
struct FareRow
{
    QString StopName;
    qint16 TicketNo = 0;
    std::array<qint16, 150> Fares {}; // Fares[0] is the fare of ticket number 1

    // The fare of ticket number k (1 ... 150); 0 for any other k, so callers
    // that take k from an option need no check of their own.
    qint16 fare(int k) const
    {
        return k >= 1 && k <= static_cast<int>(Fares.size()) ? Fares[static_cast<size_t>(k - 1)]
                                                             : qint16(0);
    }
};
