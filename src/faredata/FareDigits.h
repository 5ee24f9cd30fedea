#pragma once

#include "faredata/DataIo.h"
#include "faredata/FareFile.h"

#include <QString>

#include <optional>
#include <span>

// The board's fare boxes have three digits: a fare above 999 yen shows only
// its last three digits ("640" for 1640 yen). These find such fares in a
// route's fare data, so that the user is told before a passenger is.
namespace FareDigits {

inline constexpr int MaxShownYen = 999;

// What a three-digit box shows of a fare of `yen`: its last three digits.
QString shownText(int yen);

// One fare of the data: that of ticket number `ticket` at the stop of
// record `record` (both from 1).
struct Fare
{
    int record = 0;
    int ticket = 0;
    int yen = 0;
};

struct OverShown
{
    qsizetype count = 0; // fares above MaxShownYen
    std::optional<Fare> first; // the first of them, record by record
    std::optional<Fare> highest; // the highest, the first of equals
};

// The fares of the records that a three-digit box cannot show whole.
OverShown overShown(std::span<const FareRecord> records);
OverShown overShown(std::span<const FareRow> rows);

// What to tell the user when route `route`, whose stops are `rows`, has
// fares the boxes cannot show whole, naming the highest, where it is
// charged and what the box shows instead; empty when every fare fits.
QString routeAdvice(const QString &route, std::span<const FareRow> rows);

} // namespace FareDigits
