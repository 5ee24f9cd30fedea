#pragma once

#include "gtfs/GtfsFeed.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>

// Small GTFS feeds written in the tests, one table per file name, so that
// each test shows the rows its case is about.
namespace GtfsFixture {

using Tables = std::map<QString, QByteArray>;

// A table from its lines (header first), each ended by LF.
inline QByteArray table(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *line : lines)
        out += QByteArray(line) + '\n';
    return out;
}

// Serves the tables from memory in pieces of a few bytes, so that every
// test also reads fields and lines across the pieces' boundaries; a name not
// in the map is a missing table.
inline GtfsTableSource source(const Tables &tables, qsizetype pieceBytes = 5)
{
    return [&tables, pieceBytes](const QString &name) {
        const auto it = tables.find(name);
        return it == tables.end() ? GtfsTableStream {}
                                  : GtfsTableStream::fromBytes(it->second, pieceBytes);
    };
}

// A route R1 over stops S1 ... Sn ("停留所1" ... in zones Z1 ... Zn), run
// by one trip t1 in direction 0, with the fare tables left for the test.
inline Tables lineFeed(int stopCount)
{
    QByteArray stops = "stop_id,stop_name,zone_id\n";
    QByteArray times = "trip_id,stop_id,stop_sequence\n";
    for (int k = 1; k <= stopCount; ++k) {
        const QByteArray n = QByteArray::number(k);
        stops += "S" + n + ",停留所" + n + ",Z" + n + "\n";
        times += "t1,S" + n + "," + QByteArray::number(k * 10) + "\n";
    }
    return Tables {
        {QStringLiteral("stops.txt"), stops},
        {QStringLiteral("routes.txt"),
            table({"route_id,route_short_name,route_long_name", "R1,1,本線"})},
        {QStringLiteral("trips.txt"),
            table({"route_id,service_id,trip_id,direction_id", "R1,平日,t1,0"})},
        {QStringLiteral("stop_times.txt"), times},
    };
}

} // namespace GtfsFixture
