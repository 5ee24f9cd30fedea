/*
 * Gives the fare of a kind for one ticket at one stop, from the kind's own table when one is
 * loaded and otherwise by a rule that derives it from an adult fare or the cash fare. load() takes
 * a file beside the fare data file whole or not at all, so that fare() can look up a kind's table
 * by the cash table's row and ticket number. available() answers for a kind as a whole and fare()
 * for one cell, and both ask the table before the rules. Nothing is kept between calls: the caller
 * holds the tables and the rules.
 */
#include "faredata/FareKinds.h"

#include <QFileInfo>

#include <cstdio>

namespace FareKinds {

namespace {

// The numbers must follow the order of Extra, since Tables::rows is laid out that way. Cash has no
// slot, which of() passes on as a null pointer.
std::optional<std::size_t> slotOf(Kind kind)
{
    switch (kind) {
    case Kind::Ic:
        return 0;
    case Kind::ChildCash:
        return 1;
    case Kind::ChildIc:
        return 2;
    case Kind::Cash:
        break;
    }
    return std::nullopt;
}

// nullopt means that the table cannot answer (cash, no table, a row outside it), and fare() then
// goes on to the rules. A stored 0 is an answer and is returned, so no rule replaces it.
std::optional<qint16> tableFare(const Tables &tables, Kind kind, int row, int ticket)
{
    const std::vector<FareRow> *rows = tables.of(kind);
    if (!rows || rows->empty() || row < 1 || std::size_t(row) > rows->size())
        return std::nullopt;
    return (*rows)[std::size_t(row - 1)].fare(ticket);
}

} // namespace

QString key(Kind kind)
{
    switch (kind) {
    case Kind::Cash:
        return QStringLiteral("cash");
    case Kind::Ic:
        return QStringLiteral("ic");
    case Kind::ChildCash:
        return QStringLiteral("child");
    case Kind::ChildIc:
        return QStringLiteral("childic");
    }
    return {};
}

std::optional<Kind> fromKey(const QString &text)
{
    // Compares with key() itself, so a word is spelled in one place. The match is exact: "IC"
    // gives nullopt.
    for (Kind kind : All) {
        if (text == key(kind))
            return kind;
    }
    return std::nullopt;
}

QString caption(Kind kind)
{
    switch (kind) {
    case Kind::Cash:
        return QStringLiteral("現金");
    case Kind::Ic:
        return QStringLiteral("IC");
    case Kind::ChildCash:
        return QStringLiteral("小児");
    case Kind::ChildIc:
        return QStringLiteral("小児IC");
    }
    return {};
}

QString pathFor(const QString &fareFilePath, Kind kind)
{
    if (kind == Kind::Cash)
        return fareFilePath;
    // The suffix keeps the case the fare data file's own has, so that a
    // route found as "12.HY3" finds "12.ic.HY3" beside it.
    const qsizetype dot = fareFilePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fareFilePath.lastIndexOf(QLatin1Char('/'));
    // A dot starts an extension only when the file name has something before it. In "a.b/12" the
    // last dot (1) lies before the slash (3), and in "dir/.hy3" it comes right after it (4 = 3 +
    // 1); both get the kind appended at the end. Without a slash the same test works with -1.
    if (dot <= slash + 1)
        return fareFilePath + QLatin1Char('.') + key(kind);
    return fareFilePath.left(dot) + QLatin1Char('.') + key(kind) + fareFilePath.mid(dot);
}

int childCashFromAdult(int adultCashYen)
{
    // 0 stands for a missing fare and must stay 0.
    if (adultCashYen <= 0)
        return adultCashYen;
    // The integer division does the rounding up, so the multiplication has to come last: 210 + 19
    // = 229, 229 / 20 = 11, giving 110, while 200 gives 219 / 20 = 10 and so 100.
    return (adultCashYen + 19) / 20 * 10;
}

int childIcFromAdult(int adultIcYen)
{
    if (adultIcYen <= 0)
        return adultIcYen;
    return adultIcYen / 2;
}

const std::vector<FareRow> *Tables::of(Kind kind) const
{
    const std::optional<std::size_t> slot = slotOf(kind);
    return slot ? &rows[*slot] : nullptr;
}

std::vector<FareRow> *Tables::of(Kind kind)
{
    const std::optional<std::size_t> slot = slotOf(kind);
    return slot ? &rows[*slot] : nullptr;
}

void Tables::clear()
{
    for (std::vector<FareRow> &r : rows)
        r.clear();
}

LoadResult load(const QString &fareFilePath, std::span<const FareRecord> cash)
{
    LoadResult result;
    for (Kind kind : Extra) {
        const QString path = pathFor(fareFilePath, kind);
        if (!QFileInfo(path).exists())
            continue;
        const FareFile::FileResult file = FareFile::readFile(path);
        const QString name = QFileInfo(path).fileName();
        if (!file.ok()) {
            result.warnings.append(QStringLiteral("%1: %2").arg(name, file.error));
            continue;
        }
        const std::vector<FareRecord> &records = file.data.records;
        // Rows are later matched to the cash table by position alone, so a file with one stop more
        // or less would give fares of the wrong stop.
        if (file.data.truncated || records.size() != cash.size()) {
            result.warnings.append(
                QStringLiteral("%1: 停留所の数が運賃データ（%2）と違います（%3）")
                    .arg(name, QString::number(cash.size()), QString::number(records.size())));
            continue;
        }
        bool sameTickets = true;
        // cash[n] is in range because the sizes were found equal above. The ticket numbers must
        // agree too, since a fare is looked up by ticket number.
        for (std::size_t n = 0; n < records.size() && sameTickets; ++n)
            sameTickets = records[n].ticketNo == cash[n].ticketNo;
        if (!sameTickets) {
            result.warnings.append(
                QStringLiteral("%1: 整理券番号が運賃データと違います").arg(name));
            continue;
        }
        // The kind comes from Extra, so of() has a table to point to.
        std::vector<FareRow> &rows = *result.tables.of(kind);
        rows.reserve(records.size());
        for (const FareRecord &record : records)
            rows.push_back(FareRow {record.name, record.ticketNo, record.fares});
    }
    return result;
}

void warn(const QStringList &warnings)
{
    for (const QString &warning : warnings) {
        const QString line = QStringLiteral("運賃の種類を読めません：%1\n").arg(warning);
        // The converted bytes are a temporary that lives until the end of this statement, long
        // enough for fputs().
        std::fputs(line.toLocal8Bit().constData(), stderr);
    }
    std::fflush(stderr);
}

bool available(Kind kind, const Tables &tables, const Rules &rules)
{
    switch (kind) {
    case Kind::Cash:
        return true;
    case Kind::Ic:
        return tables.has(Kind::Ic) || rules.icFromCash;
    case Kind::ChildCash:
        return tables.has(Kind::ChildCash) || rules.childFromAdult;
    case Kind::ChildIc:
        // The child's IC fare is half the adult IC fare, so the rule needs that one first, be it
        // from a file or from cash.
        return tables.has(Kind::ChildIc)
            || (rules.childFromAdult && available(Kind::Ic, tables, rules));
    }
    return false;
}

std::optional<qint16> fare(Kind kind, const FareRow &cashRow, int row, int ticket,
    const Tables &tables, const Rules &rules)
{
    if (kind == Kind::Cash)
        return cashRow.fare(ticket);
    if (const std::optional<qint16> own = tableFare(tables, kind, row, ticket))
        return own;
    switch (kind) {
    case Kind::Ic:
        if (rules.icFromCash)
            return cashRow.fare(ticket);
        break;
    case Kind::ChildCash:
        // The cast cannot overflow: even a cash fare of 32767 gives 16390.
        if (rules.childFromAdult)
            return qint16(childCashFromAdult(cashRow.fare(ticket)));
        break;
    case Kind::ChildIc:
        if (rules.childFromAdult) {
            // Goes one level deep, as the IC case does not call fare() again. With both rules on
            // and no tables, a cash fare of 205 gives an IC fare of 205 and a child's IC fare of
            // 102.
            if (const std::optional<qint16> ic
                = fare(Kind::Ic, cashRow, row, ticket, tables, rules))
                return qint16(childIcFromAdult(*ic));
        }
        break;
    case Kind::Cash:
        break;
    }
    return std::nullopt;
}

} // namespace FareKinds
