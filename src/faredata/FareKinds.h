#pragma once

#include "faredata/FareFile.h"
#include "faredata/FareRow.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <vector>

// Fares beside the cash fare of the fare data file: the IC-card fare and
// the child's cash and IC fares. A route that has a kind keeps it in a file
// of the fare data file's own layout beside it ("12.hy3" → "12.ic.hy3"),
// so that every tool that reads fare data reads these too; a route without
// them behaves exactly as before.
namespace FareKinds {

enum class Kind { Cash, Ic, ChildCash, ChildIc };
inline constexpr std::array<Kind, 4> All {Kind::Cash, Kind::Ic, Kind::ChildCash, Kind::ChildIc};
// The kinds kept in files of their own (cash is the fare data file itself).
inline constexpr std::array<Kind, 3> Extra {Kind::Ic, Kind::ChildCash, Kind::ChildIc};

// "ic", "child", "childic"; "cash" for the fare data file itself. The same
// words name the kinds on the tools' command lines.
QString key(Kind kind);
std::optional<Kind> fromKey(const QString &key);
// The board's caption of a kind: "現金", "IC", "小児", "小児IC".
QString caption(Kind kind);

// The file that holds `kind` for the fare data file at `fareFilePath`
// ("…/12.hy3" → "…/12.ic.hy3"); the path itself for cash.
QString pathFor(const QString &fareFilePath, Kind kind);

// Where the data has no fares of a kind, the user may let a rule give them;
// each is off unless chosen.
struct Rules
{
    bool childFromAdult = false; // child = half the adult fare (cash up to 10 yen, IC down to 1 yen)
    bool icFromCash = false; // IC = cash
    bool operator==(const Rules &) const = default;
};

// Half the adult cash fare, rounded up to 10 yen (210 → 110, 205 → 110).
int childCashFromAdult(int adultCashYen);
// Half the adult IC fare, rounded down to 1 yen (205 → 102).
int childIcFromAdult(int adultIcYen);

// The extra kinds' tables of a route, one row per stop as in DataIo (row 1
// first); a kind the route has no file for is empty.
struct Tables
{
    std::array<std::vector<FareRow>, 3> rows; // in the order of Extra
    const std::vector<FareRow> *of(Kind kind) const;
    std::vector<FareRow> *of(Kind kind);
    bool has(Kind kind) const { return kind == Kind::Cash || (of(kind) && !of(kind)->empty()); }
    void clear();
};

struct LoadResult
{
    Tables tables;
    QStringList warnings; // one line per kind file that was there but could not be used
};

// Reads the kind files beside the fare data file whose cash records are
// `cash`; a file whose stop count or ticket numbers differ from the cash
// file's is left out with a warning naming it, and a missing file is no
// warning at all.
LoadResult load(const QString &fareFilePath, std::span<const FareRecord> cash);

// Whether the board can show `kind` for a route with `tables` under `rules`.
bool available(Kind kind, const Tables &tables, const Rules &rules);

// The fare of `kind` for ticket number `ticket` at stop `row` (from 1),
// whose cash fares are `cashRow`: from the route's file where it has one,
// otherwise by the rules; nullopt when neither gives it.
std::optional<qint16> fare(Kind kind, const FareRow &cashRow, int row, int ticket,
    const Tables &tables, const Rules &rules);

} // namespace FareKinds
