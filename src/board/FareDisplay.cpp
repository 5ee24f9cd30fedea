/*
 * Gives each fare choice and row layout its configuration key and menu text, reads keys back, and
 * works out from the elapsed time alone which fare is in front. It holds no state, so equal times
 * give equal turns.
 */
#include "board/FareDisplay.h"

namespace FareDisplay {

QString key(Choice choice)
{
    switch (choice) {
    case Choice::CashOnly:
        return QStringLiteral("cash");
    case Choice::CashIc:
        return QStringLiteral("cash-ic");
    case Choice::AdultChild:
        return QStringLiteral("adult-child");
    }
    return {};
}

std::optional<Choice> choiceFromKey(const QString &text)
{
    // Matching through key() keeps both directions in step; a new choice must join this list too,
    // or its key reads back as nothing.
    for (Choice c : {Choice::CashOnly, Choice::CashIc, Choice::AdultChild}) {
        if (text == key(c))
            return c;
    }
    return std::nullopt;
}

QString key(Rows rows)
{
    return rows == Rows::Two ? QStringLiteral("two") : QStringLiteral("turns");
}

std::optional<Rows> rowsFromKey(const QString &text)
{
    if (text == key(Rows::Two))
        return Rows::Two;
    if (text == key(Rows::Turns))
        return Rows::Turns;
    return std::nullopt;
}

QString name(Choice choice)
{
    switch (choice) {
    case Choice::CashOnly:
        return QStringLiteral("現金のみ");
    case Choice::CashIc:
        return QStringLiteral("現金・IC");
    case Choice::AdultChild:
        return QStringLiteral("大人・小児");
    }
    return {};
}

QString name(Rows rows)
{
    return rows == Rows::Two ? QStringLiteral("2 段") : QStringLiteral("交互");
}

std::optional<FareKinds::Kind> secondKind(Choice choice)
{
    switch (choice) {
    case Choice::CashOnly:
        break;
    case Choice::CashIc:
        return FareKinds::Kind::Ic;
    case Choice::AdultChild:
        return FareKinds::Kind::ChildCash;
    }
    return std::nullopt;
}

bool secondInFront(qint64 elapsedMs)
{
    // With 3000 ms turns, 0 to 2999 gives the first fare, 3000 to 5999 the second, 6000 the first
    // again.
    return elapsedMs >= 0 && (elapsedMs / TurnMs) % 2 == 1;
}

qint64 nextTurnMs(qint64 elapsedMs)
{
    if (elapsedMs < 0)
        return 0;
    // Strictly later than the input: 2999 gives 3000, and 3000 gives 6000.
    return (elapsedMs / TurnMs + 1) * TurnMs;
}

} // namespace FareDisplay
