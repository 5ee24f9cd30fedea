#pragma once

#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsTable.h"
#include "speech/TapeEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The announcement file of a route made from a stop pattern of a feed: one
// announcement per stop after the first, each naming the next stop as the
// board shows it, with the feed's reading as ruby (｜name《reading》), so
// that the voice says the name as the operator does.
class GtfsAnnouncements
{
public:
    struct Result
    {
        QList<TapeEntry> entries;
        QByteArray bytes; // the file, Shift-JIS, CR LF after each line
        std::optional<GtfsTable::Error> error;
    };

    // Stop k (k >= 2) gets "次は、X です。" with step flag 1 and sound flag
    // 1; the terminus "次は、終点、X です。" with sound flag 2; the first also
    // names where the bus goes. A text Shift-JIS cannot hold is an error
    // that names the row of the feed it came from.
    static Result build(const GtfsFeed &feed, const GtfsFeed::Pattern &pattern, bool keepPoleNames);

    // "｜母恋駅前《ぼこいえきまえ》": the base with its reading as ruby; the
    // base alone when the reading is empty, the same as the base, or holds
    // a mark of the notation.
    static QString withRuby(const QString &base, const QString &reading);

    // Where the bus goes: the pattern's headsign without a trailing 行き or
    // 行, else (no headsign, or one of only 行き) the board name of its last stop.
    static QString destination(const GtfsFeed &feed, const GtfsFeed::Pattern &pattern,
        bool keepPoleNames, GtfsFeed::Reading *reading = nullptr);

    // The lines of an announcement file: the text, quoted when it holds a
    // comma or a quote, then the two flags.
    static QString line(const TapeEntry &entry);
};
