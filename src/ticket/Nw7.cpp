/*
 * Turns a text such as "A12B" into the bars and spaces of an NW-7 symbol. pattern() checks the
 * text and spells it out as narrow and wide elements from the table; elementWidths() then turns
 * that string into pixel widths, keeping the order, so that bars and spaces still alternate.
 */
#include "ticket/Nw7.h"

#include <array>

namespace {

struct Symbol
{
    char character;
    const char *elements; // bar, space, bar, space, bar, space, bar
};

// The symbology's table: 1 marks a wide element.
constexpr std::array<Symbol, 20> Table {{
    {'0', "0000011"},
    {'1', "0000110"},
    {'2', "0001001"},
    {'3', "1100000"},
    {'4', "0010010"},
    {'5', "1000010"},
    {'6', "0100001"},
    {'7', "0100100"},
    {'8', "0110000"},
    {'9', "1001000"},
    {'-', "0001100"},
    {'$', "0011000"},
    {':', "1000101"},
    {'/', "1010001"},
    {'.', "1010100"},
    {'+', "0010101"},
    {'A', "0011010"},
    {'B', "0101001"},
    {'C', "0001011"},
    {'D', "0001110"},
}};

// Null for a character outside the table; lower-case a to d are not in it.
const char *elementsOf(QChar c)
{
    for (const Symbol &symbol : Table) {
        if (c == QLatin1Char(symbol.character))
            return symbol.elements;
    }
    return nullptr;
}

} // namespace

bool Nw7::isDataCharacter(QChar c)
{
    return elementsOf(c) != nullptr && !isStartStop(c);
}

bool Nw7::isStartStop(QChar c)
{
    return c == QLatin1Char('A') || c == QLatin1Char('B') || c == QLatin1Char('C')
        || c == QLatin1Char('D');
}

QString Nw7::pattern(QStringView text)
{
    // The size test comes first because front() and back() need a character to look at.
    if (text.size() < 2 || !isStartStop(text.front()) || !isStartStop(text.back()))
        return {};
    QString out;
    out.reserve(text.size() * 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool end = i == 0 || i == text.size() - 1;
        if (end ? !isStartStop(c) : !isDataCharacter(c))
            return {};
        // Seven elements and one gap make eight, so each character starts at an even index and
        // even indexes are bars throughout. "A1B" gives 7 + 8 + 8 = 23 elements.
        if (i > 0)
            out += QLatin1Char('n');
        for (const char *e = elementsOf(c); *e != '\0'; ++e)
            out += QLatin1Char(*e == '1' ? 'w' : 'n');
    }
    return out;
}

QList<int> Nw7::elementWidths(QStringView pattern, int narrow, int wide)
{
    QList<int> widths;
    widths.reserve(pattern.size());
    for (const QChar c : pattern)
        widths.append(c == QLatin1Char('w') ? wide : narrow);
    return widths;
}
