#pragma once

#include "faredata/FareKinds.h"

#include <QString>

#include <optional>

// What the fare boxes show beside the cash fare: nothing (the board as it
// always was), the IC-card fare, or the child's fare; the two fares either
// in two rows of every box or in turns, the box alternating on the board's
// clock. The choice is the user's, kept with the board model.
namespace FareDisplay {

enum class Choice { CashOnly, CashIc, AdultChild };
enum class Rows { Two, Turns };

// How the configuration and the command line name them: "cash", "cash-ic",
// "adult-child"; "two", "turns".
QString key(Choice choice);
std::optional<Choice> choiceFromKey(const QString &key);
QString key(Rows rows);
std::optional<Rows> rowsFromKey(const QString &key);
// The menus' texts: "現金のみ", "現金・IC", "大人・小児"; "2 段", "交互".
QString name(Choice choice);
QString name(Rows rows);

// The kinds a choice shows: the first row or turn is always the adult's
// cash fare; the second is none for "現金のみ".
std::optional<FareKinds::Kind> secondKind(Choice choice);

// Every few seconds, the board's own time: a turn lasts this long.
inline constexpr qint64 TurnMs = 3000;
// Whether the second fare is in front at `elapsedMs` of the board's clock:
// a function of the time alone, so that a recording shows the very turns
// the board would.
bool secondInFront(qint64 elapsedMs);
// The time of the next turn after `elapsedMs`.
qint64 nextTurnMs(qint64 elapsedMs);

// The boxes' layout as the board draws it: digits per box (the settings'
// own, or four while the four-digit option is on), and whether each box
// holds two rows.
struct Layout
{
    bool fourDigits = false;
    bool twoRows = false;
    bool operator==(const Layout &) const = default;
};

} // namespace FareDisplay
