#pragma once

#include <QList>
#include <QString>

#include <span>

struct FareRow;

// Pages of ticket numbers on a board with fewer boxes than the route has
// ticket numbers: page p (from 0) shows ticket numbers p N + 1 ... p N + N
// in boxes 1 ... N.
namespace BoardPages {

struct Plan
{
    // The pages of the route, counted as if every page were shown.
    int pageCount = 1;
    // The pages that hold ticket numbers of the route, in order; the board
    // shows these and no other. Never empty.
    QList<int> shown {0};

    bool turns() const { return shown.size() > 1; }
    bool operator==(const Plan &) const = default;
};

// The highest ticket number of a route: the largest ticket number of its
// stops, within the 150 fare columns; the stop count when no stop has one.
int highestTicketNumber(std::span<const FareRow> stops);

// The highest ticket number a passenger on board can hold at stop
// `stopNumber` (1 ... stops.size()): the largest ticket number of the stops
// up to it, or the stop number itself on a route whose stops have none.
int highestHeld(std::span<const FareRow> stops, int stopNumber);

// The pages for a route whose ticket numbers run up to `highest` and whose
// fares start at `startSection`, on a board of `boxCount` boxes, while the
// tickets on board run up to `held`. A page is shown only while it holds a
// ticket number from the starting section to `held`; when none does, the
// page where the fares start. With pages off the board shows the first page
// only.
Plan plan(int boxCount, int highest, int startSection, int held, bool enabled);

// The page mark: "1/2" for the first of two pages.
QString mark(int page, int pageCount);

// What tells the user that a route does not fit the board: the numbers that
// have no box, and the model or option that would show them.
QString adviceText(const QString &route, int highest, int boxCount, const QString &modelName,
    const QString &holdingModelName);

} // namespace BoardPages
