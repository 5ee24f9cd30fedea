#include "gtfs/GtfsFares.h"

#include "faredata/FareDigits.h"

#include "faredata/DataIo.h"
#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace {

using Error = GtfsTable::Error;

constexpr int NoFare = -1;
constexpr int MaxYen = std::numeric_limits<qint16>::max();

QString routeLabel(const GtfsFeed::Route &route)
{
    return QStringLiteral("路線 %1").arg(TextExcerpt::quoted(route.id));
}

// The direction as a sentence names it: a number is set off by spaces on
// both sides ("方向 0 の便"), "方向なし" runs on into the next word.
QString directionLabel(int direction)
{
    return direction < 0 ? QStringLiteral("方向なし") : QStringLiteral("方向 %1 ").arg(direction);
}

// A price such as "210", "210.0" or "210.00": whole yen, 0 to 32767.
std::optional<Error> parseYen(const GtfsFeed::Fare &fare, int &yen)
{
    const QString table = QStringLiteral("fare_attributes.txt");
    if (fare.currency.compare("JPY", Qt::CaseInsensitive) != 0)
        return Error {table, fare.line, QStringLiteral("currency_type"),
            QStringLiteral("JPY ではありません: %1").arg(TextExcerpt::quoted(fare.currency))};
    const QByteArrayView price(fare.price);
    const qsizetype point = price.indexOf('.');
    const QByteArrayView whole = point < 0 ? price : price.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : price.sliced(point + 1);
    const bool digits = !whole.isEmpty()
        && std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool zeros
        = std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    if (!digits || !zeros)
        return Error {table, fare.line, QStringLiteral("price"),
            QStringLiteral("0 以上の円の整数ではありません: %1")
                .arg(TextExcerpt::quoted(fare.price))};
    qint64 value = 0;
    for (const char c : whole) {
        value = value * 10 + (c - '0');
        if (value > MaxYen)
            return Error {table, fare.line, QStringLiteral("price"),
                QStringLiteral("運賃データに入りません（%1 円まで）: %2")
                    .arg(MaxYen)
                    .arg(TextExcerpt::cut(fare.price))};
    }
    yen = static_cast<int>(value);
    return std::nullopt;
}

// The rules of one fare that name zones the rider must pass: GTFS lists
// each zone on a rule of its own, and the fare applies only when all are passed.
struct ContainsGroup
{
    int yen = 0;
    int origin = 0; // 0: any; else zone + 1
    int destination = 0;
    std::vector<int> zones;
    bool possible = true; // false when a zone is one no stop of the pattern has
};

} // namespace

GtfsFares::Choice GtfsFares::choosePattern(const GtfsFeed::Route &route, int direction, int number)
{
    Choice choice;
    if (route.patterns.empty()) {
        choice.error = Error {QString(), 0, QString(),
            QStringLiteral("%1 には停留所を通る便がありません").arg(routeLabel(route))};
        return choice;
    }
    // Patterns come ordered by direction 0, 1, none, so the first is the
    // first direction the route has.
    const int wanted = direction >= 0 ? direction : route.patterns.front().direction;
    const int wantedNumber = number > 0 ? number : 1;
    int count = 0;
    for (const GtfsFeed::Pattern &pattern : route.patterns) {
        if (pattern.direction != wanted)
            continue;
        ++count;
        if (pattern.number == wantedNumber)
            choice.pattern = &pattern;
    }
    if (count == 0)
        choice.error = Error {QString(), 0, QString(),
            QStringLiteral("%1 に%2の便がありません")
                .arg(routeLabel(route), directionLabel(wanted))};
    else if (!choice.pattern)
        choice.error = Error {QString(), 0, QString(),
            QStringLiteral("%1 の%2にパターン %3 はありません（%4 個まで）")
                .arg(routeLabel(route), directionLabel(wanted))
                .arg(wantedNumber)
                .arg(count)};
    return choice;
}

GtfsFares::Result GtfsFares::build(
    const GtfsFeed &feed, int routeIndex, const GtfsFeed::Pattern &pattern, bool keepPoleNames)
{
    Result result;
    const GtfsFeed::Route &route = feed.routes.at(static_cast<size_t>(routeIndex));
    const auto stopCount = static_cast<qsizetype>(pattern.stops.size());
    if (stopCount > DataIo::RowCount) {
        result.error = Error {QString(), 0, QString(),
            QStringLiteral("%1 の停留所が %2 件あり、運賃データの %3 件を超えています")
                .arg(routeLabel(route))
                .arg(stopCount)
                .arg(DataIo::RowCount)};
        return result;
    }
    if (stopCount > DataIo::FareCount + 1) {
        result.error = Error {QString(), 0, QString(),
            QStringLiteral(
                "%1 の停留所 %2 は乗車停留所が %3 か所あり、1 行の運賃 %4 個を超えています"
                "（停留所は %5 件まで）")
                .arg(routeLabel(route))
                .arg(DataIo::FareCount + 2)
                .arg(DataIo::FareCount + 1)
                .arg(DataIo::FareCount)
                .arg(DataIo::FareCount + 1)};
        return result;
    }

    // Names first: a name the file cannot hold is the stop's fault, named so.
    std::vector<FareRecord> records(static_cast<size_t>(stopCount));
    for (qsizetype n = 0; n < stopCount; ++n) {
        const int stop = pattern.stops[static_cast<size_t>(n)];
        FareRecord &record = records[static_cast<size_t>(n)];
        record.name = feed.boardName(stop, keepPoleNames);
        record.ticketNo = static_cast<qint16>(n + 1);
        bool encoded = false;
        const QByteArray bytes = Cp932::encode(record.name, &encoded);
        QString fault;
        if (!encoded)
            fault = QStringLiteral("停留所名に Shift-JIS で表せない文字があります: %1")
                        .arg(TextExcerpt::cut(record.name));
        else if (bytes.size() > FareFile::MaxNameBytes)
            fault = QStringLiteral("停留所名が長すぎます（最大%1バイト）: %2バイト")
                        .arg(FareFile::MaxNameBytes)
                        .arg(bytes.size());
        if (!fault.isEmpty()) {
            const int source = feed.boardNameStop(stop, keepPoleNames);
            result.error = Error {QStringLiteral("stops.txt"),
                feed.stops[static_cast<size_t>(source)].line, QStringLiteral("stop_name"), fault};
            return result;
        }
    }

    // The zones of the pattern's stops, numbered from 1; 0 stands for "any"
    // in a rule and for "no zone" at a stop, which only "any" matches.
    QHash<QByteArray, int> zoneNumbers;
    std::vector<int> stopZone(static_cast<size_t>(stopCount), 0);
    for (qsizetype n = 0; n < stopCount; ++n) {
        const QByteArray &zone
            = feed.stops[static_cast<size_t>(pattern.stops[static_cast<size_t>(n)])].zone;
        if (zone.isEmpty())
            continue;
        const auto it = zoneNumbers.constFind(zone);
        const int number = it != zoneNumbers.constEnd()
            ? it.value()
            : zoneNumbers.insert(zone, int(zoneNumbers.size()) + 1).value();
        stopZone[static_cast<size_t>(n)] = number;
    }
    const size_t zoneSlots = zoneNumbers.size() + 1;
    // A rule's zone: 0 for empty, the number, or -1 for a zone no stop has.
    auto ruleZone = [&](const QByteArray &zone) {
        if (zone.isEmpty())
            return 0;
        return zoneNumbers.value(zone, -1);
    };

    // The cheapest fare for each origin and destination, any zone included.
    std::vector<int> cheapest(zoneSlots * zoneSlots, NoFare);
    auto offer = [](int &slot, int yen) {
        if (yen != NoFare && (slot == NoFare || yen < slot))
            slot = yen;
    };
    std::vector<ContainsGroup> groups;
    std::vector<int> fareYen(feed.fares.size(), NoFare);
    auto yenOf = [&](int fare, std::optional<Error> &error) {
        int &yen = fareYen[static_cast<size_t>(fare)];
        if (yen == NoFare)
            error = parseYen(feed.fares[static_cast<size_t>(fare)], yen);
        return yen;
    };

    if (feed.fareRules.empty()) {
        // Without rules a single fare is the fare of every ride; several
        // fares would leave the choice to a guess.
        if (feed.fares.size() > 1) {
            result.error = Error {QStringLiteral("fare_rules.txt"), 0, QString(),
                QStringLiteral("運賃の規則がなく、fare_attributes.txt に運賃が %1 個あるため、"
                               "どの区間にどの運賃かが決まりません")
                    .arg(feed.fares.size())};
            return result;
        }
        if (feed.fares.size() == 1) {
            std::optional<Error> error;
            const int yen = yenOf(0, error);
            if (error) {
                result.error = error;
                return result;
            }
            offer(cheapest[0], yen);
        }
    } else {
        std::map<std::tuple<int, QByteArray, QByteArray, QByteArray>, size_t> groupIndex;
        for (const GtfsFeed::FareRule &rule : feed.fareRules) {
            if (!rule.route.isEmpty() && rule.route != route.id)
                continue;
            if (rule.fare < 0) {
                result.error
                    = Error {QStringLiteral("fare_rules.txt"), rule.line, QStringLiteral("fare_id"),
                        QStringLiteral("fare_attributes.txt にない運賃です: %1")
                            .arg(TextExcerpt::quoted(rule.fareId))};
                return result;
            }
            std::optional<Error> error;
            const int yen = yenOf(rule.fare, error);
            if (error) {
                result.error = error;
                return result;
            }
            const int origin = ruleZone(rule.origin);
            const int destination = ruleZone(rule.destination);
            if (rule.contains.isEmpty()) {
                if (origin >= 0 && destination >= 0)
                    offer(cheapest[static_cast<size_t>(origin) * zoneSlots
                              + static_cast<size_t>(destination)],
                        yen);
                continue;
            }
            const auto key = std::make_tuple(rule.fare, rule.route, rule.origin, rule.destination);
            const auto [it, added] = groupIndex.try_emplace(key, groups.size());
            if (added)
                groups.push_back(ContainsGroup {yen, origin, destination, {}, true});
            ContainsGroup &group = groups[it->second];
            const int zone = ruleZone(rule.contains);
            group.possible = group.possible && origin >= 0 && destination >= 0 && zone > 0;
            if (zone > 0)
                group.zones.push_back(zone);
        }
    }
    std::erase_if(groups, [](const ContainsGroup &group) { return !group.possible; });

    // nextAt[z][k]: the first stop from k on that lies in zone z, or
    // stopCount when none does; a ride from k to n passes z when it is <= n.
    std::vector<std::vector<qsizetype>> nextAt;
    if (!groups.empty()) {
        nextAt.assign(
            zoneSlots, std::vector<qsizetype>(static_cast<size_t>(stopCount) + 1, stopCount));
        for (qsizetype k = stopCount - 1; k >= 0; --k) {
            for (size_t z = 0; z < zoneSlots; ++z)
                nextAt[z][static_cast<size_t>(k)] = nextAt[z][static_cast<size_t>(k) + 1];
            nextAt[static_cast<size_t>(stopZone[static_cast<size_t>(k)])][static_cast<size_t>(k)]
                = k;
        }
    }

    for (qsizetype n = 1; n < stopCount; ++n) {
        const auto zn = static_cast<size_t>(stopZone[static_cast<size_t>(n)]);
        FareRecord &record = records[static_cast<size_t>(n)];
        for (qsizetype k = 0; k < n; ++k) {
            const auto zk = static_cast<size_t>(stopZone[static_cast<size_t>(k)]);
            int best = NoFare;
            offer(best, cheapest[0]);
            offer(best, cheapest[zn]);
            offer(best, cheapest[zk * zoneSlots]);
            offer(best, cheapest[zk * zoneSlots + zn]);
            for (const ContainsGroup &group : groups) {
                if (group.origin != 0 && static_cast<size_t>(group.origin) != zk)
                    continue;
                if (group.destination != 0 && static_cast<size_t>(group.destination) != zn)
                    continue;
                const bool passed = std::all_of(group.zones.begin(), group.zones.end(), [&](int z) {
                    return nextAt[static_cast<size_t>(z)][static_cast<size_t>(k)] <= n;
                });
                if (passed)
                    offer(best, group.yen);
            }
            ++result.pairs;
            if (best == NoFare)
                ++result.pairsWithoutFare;
            else
                record.fares[static_cast<size_t>(k)] = static_cast<qint16>(best);
            if (best > MaxShownYen) {
                ++result.pairsOverShown;
                if (!result.firstOverShown)
                    result.firstOverShown = OverShown {int(k), int(n), best};
            }
        }
    }
    result.records = std::move(records);
    return result;
}

QString GtfsFares::overShownText(const GtfsFeed &feed, const GtfsFeed::Pattern &pattern,
    const Result &result, bool keepPoleNames)
{
    if (result.pairsOverShown == 0 || !result.firstOverShown)
        return {};
    const OverShown &first = *result.firstOverShown;
    const QString from = feed.boardName(pattern.stops.at(size_t(first.from)), keepPoleNames);
    const QString to = feed.boardName(pattern.stops.at(size_t(first.to)), keepPoleNames);
    // One call, so that a % in a stop's name is never read as a place.
    const QString text = QStringLiteral("運賃表示は 3 けたです。%1 円を超える運賃が %2 区間あり、"
                                        "下 3 けたしか表示されません（%3 → %4 の %5 円は「%6」）")
                             .arg(QString::number(MaxShownYen), QString::number(result.pairsOverShown),
                                 from, to, QString::number(first.yen), FareDigits::shownText(first.yen));
    return text;
}
