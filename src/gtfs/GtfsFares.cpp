#include "gtfs/GtfsFares.h"

#include "faredata/FareDigits.h"

#include "faredata/DataIo.h"
#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"

#include <QHash>

#include <functional>
#include <set>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace {

using Error = GtfsTable::Error;

// Lies outside the prices parseYen can give, so that 0 remains a real fare.
constexpr int NoFare = -1;
// Fares are stored in the records as qint16, so a larger price would not survive the cast.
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

// A price such as "210", "210.0" or "210.00": whole yen, 0 to 32767. The
// place names the row the price stands on.
std::optional<Error> parseYen(const GtfsFeed::Fare &fare, QByteArrayView price,
    const QString &table, qsizetype line, const QString &column, int &yen)
{
    if (fare.currency.compare("JPY", Qt::CaseInsensitive) != 0)
        return Error {QStringLiteral("fare_attributes.txt"), fare.line,
            QStringLiteral("currency_type"),
            QStringLiteral("JPY ではありません: %1").arg(TextExcerpt::quoted(fare.currency))};
    const qsizetype point = price.indexOf('.');
    const QByteArrayView whole = point < 0 ? price : price.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : price.sliced(point + 1);
    const bool digits = !whole.isEmpty()
        && std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool zeros
        = std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    if (!digits || !zeros)
        return Error {table, line, column,
            QStringLiteral("0 以上の円の整数ではありません: %1").arg(TextExcerpt::quoted(price))};
    qint64 value = 0;
    for (const char c : whole) {
        value = value * 10 + (c - '0');
        if (value > MaxYen)
            return Error {table, line, column,
                QStringLiteral("運賃データに入りません（%1 円まで）: %2")
                    .arg(MaxYen)
                    .arg(TextExcerpt::cut(QString::fromUtf8(price)))};
    }
    yen = static_cast<int>(value);
    return std::nullopt;
}

// The price of a fares v1 fare for one kind: sets yen, or leaves it NoFare
// when the kind has no price for that fare.
using PriceOf = std::function<std::optional<Error>(int fare, int &yen)>;

// The rules of one fare that name zones the rider must pass: GTFS lists
// each zone on a rule of its own, and the fare applies only when all are passed.
struct ContainsGroup
{
    int yen = 0;
    int origin = 0; // 0: any; else zone + 1
    int destination = 0;
    // All of these must be passed, in any order; a zone listed twice just repeats a test.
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
    // A number of 0 or less asks for the first pattern of the direction.
    const int wantedNumber = number > 0 ? number : 1;
    int count = 0;
    for (const GtfsFeed::Pattern &pattern : route.patterns) {
        if (pattern.direction != wanted)
            continue;
        // Counts on after the match as well. The count tells a direction without trips from a
        // number that is too high, and the message gives it as the limit.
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

namespace {

// The records of the pattern with their stops' names and ticket numbers and
// no fares yet; a pattern no fare data file holds, or a name it cannot, is
// the error.
std::vector<FareRecord> namedRecords(const GtfsFeed &feed, int routeIndex,
    const GtfsFeed::Pattern &pattern, bool keepPoleNames, GtfsFares::Result &result)
{
    const GtfsFeed::Route &route = feed.routes.at(static_cast<size_t>(routeIndex));
    const auto stopCount = static_cast<qsizetype>(pattern.stops.size());
    if (stopCount > DataIo::RowCount) {
        result.error = Error {QString(), 0, QString(),
            QStringLiteral("%1 の停留所が %2 件あり、運賃データの %3 件を超えています")
                .arg(routeLabel(route))
                .arg(stopCount)
                .arg(DataIo::RowCount)};
        return {};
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
        return {};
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
            return {};
        }
    }

    return records;
}

// Sets fare k of row n to fareFor(k, n) for every pair of the pattern and
// counts the pairs without a fare and those the board cannot show whole.
template <class FareFor>
void fillPairs(std::vector<FareRecord> &records, GtfsFares::Result &result, FareFor fareFor)
{
    const auto stopCount = static_cast<qsizetype>(records.size());
    for (qsizetype n = 1; n < stopCount; ++n) {
        FareRecord &record = records[static_cast<size_t>(n)];
        for (qsizetype k = 0; k < n; ++k) {
            const int best = fareFor(k, n);
            ++result.pairs;
            if (best == NoFare)
                ++result.pairsWithoutFare;
            else
                record.fares[static_cast<size_t>(k)] = static_cast<qint16>(best);
            if (best > GtfsFares::MaxShownYen) {
                ++result.pairsOverShown;
                if (!result.firstOverShown)
                    result.firstOverShown = GtfsFares::OverShown {int(k), int(n), best};
            }
        }
    }
}

// Fares v1: the fare of each pair by fare_rules' zones, at the prices priceOf gives.
void faresV1(const GtfsFeed &feed, int routeIndex, const GtfsFeed::Pattern &pattern,
    const PriceOf &priceOf, std::vector<FareRecord> &records, GtfsFares::Result &result)
{
    const GtfsFeed::Route &route = feed.routes.at(static_cast<size_t>(routeIndex));
    const auto stopCount = static_cast<qsizetype>(pattern.stops.size());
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
    std::vector<char> fareRead(feed.fares.size(), 0);
    auto yenOf = [&](int fare, std::optional<Error> &error) {
        int &yen = fareYen[static_cast<size_t>(fare)];
        if (!fareRead[static_cast<size_t>(fare)]) {
            fareRead[static_cast<size_t>(fare)] = 1;
            error = priceOf(fare, yen);
        }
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
            return;
        }
        if (feed.fares.size() == 1) {
            std::optional<Error> error;
            const int yen = yenOf(0, error);
            if (error) {
                result.error = error;
                return;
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
                return;
            }
            std::optional<Error> error;
            const int yen = yenOf(rule.fare, error);
            if (error) {
                result.error = error;
                return;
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

    fillPairs(records, result, [&](qsizetype k, qsizetype n) {
        const auto zn = static_cast<size_t>(stopZone[static_cast<size_t>(n)]);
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
        return best;
    });
}

// The areas a stop lies in: its own, else its parent station's.
const std::vector<int> &areasOf(const GtfsFeed &feed, int stop)
{
    static const std::vector<int> none;
    if (static_cast<size_t>(stop) >= feed.stopAreas.size())
        return none;
    const std::vector<int> &own = feed.stopAreas[static_cast<size_t>(stop)];
    const int parent = feed.stops[static_cast<size_t>(stop)].parent;
    if (own.empty() && parent >= 0)
        return feed.stopAreas[static_cast<size_t>(parent)];
    return own;
}

bool mediaOf(const GtfsFeed &feed, const GtfsFeed::FareProduct &product, GtfsFeed::Media wanted)
{
    const GtfsFeed::Media media = product.media < 0
        ? GtfsFeed::Media::Cash
        : feed.fareMedia[static_cast<size_t>(product.media)].media;
    return media == wanted;
}

// Whether the product is for the kind's riders: a child's the chosen
// category, an adult's no category or an adult's one.
bool riderOf(const GtfsFeed &feed, const GtfsFeed::FareProduct &product, bool child,
    int childCategory)
{
    if (child)
        return childCategory >= 0 && product.category == childCategory;
    return product.category < 0
        || feed.riderCategories[static_cast<size_t>(product.category)].rider
        == GtfsFeed::Rider::Adult;
}

// The cheapest amount of each product id for the kind.
QHash<QByteArray, int> productYen(
    const GtfsFeed &feed, GtfsFeed::Media media, bool child, int childCategory)
{
    QHash<QByteArray, int> yen;
    for (const GtfsFeed::FareProduct &product : feed.fareProducts) {
        if (!mediaOf(feed, product, media) || !riderOf(feed, product, child, childCategory))
            continue;
        const auto it = yen.find(product.id);
        if (it == yen.end())
            yen.insert(product.id, product.yen);
        else
            it.value() = std::min(it.value(), product.yen);
    }
    return yen;
}

// The leg rules of the route's network, with the amount of the product each
// reaches for the kind, NoFare when that product has none of the kind.
struct LegFare
{
    int from = -1;
    int to = -1;
    int yen = NoFare;
};
std::vector<LegFare> legFares(const GtfsFeed &feed, const GtfsFeed::Route &route,
    GtfsFeed::Media media, bool child, int childCategory)
{
    const QHash<QByteArray, int> yen = productYen(feed, media, child, childCategory);
    std::vector<LegFare> out;
    for (const GtfsFeed::FareLegRule &rule : feed.fareLegRules) {
        if (!rule.network.isEmpty() && rule.network != route.network)
            continue;
        const auto it = yen.constFind(rule.product);
        out.push_back(
            LegFare {rule.fromArea, rule.toArea, it != yen.constEnd() ? it.value() : NoFare});
    }
    return out;
}

// Fares v2: the fare from stop k to stop n is the amount of the product the
// leg rule from k's area to n's area reaches. As GTFS matches them, a rule
// naming the area is taken before a rule that leaves it empty, and the rule
// is matched before the product's rider and medium: a rule whose product has
// none of the kind gives the pair no fare of it.
void faresV2(const GtfsFeed &feed, const GtfsFeed::Route &route, const GtfsFeed::Pattern &pattern,
    GtfsFeed::Media media, bool child, int childCategory, std::vector<FareRecord> &records,
    GtfsFares::Result &result)
{
    const std::vector<LegFare> legs = legFares(feed, route, media, child, childCategory);
    // How a rule's area meets a stop's: 1 named, 0 left empty, -1 not at all.
    auto meets = [](int area, const std::vector<int> &areas) {
        if (area < 0)
            return 0;
        return std::find(areas.begin(), areas.end(), area) != areas.end() ? 1 : -1;
    };
    fillPairs(records, result, [&](qsizetype k, qsizetype n) {
        const std::vector<int> &fromAreas = areasOf(feed, pattern.stops[static_cast<size_t>(k)]);
        const std::vector<int> &toAreas = areasOf(feed, pattern.stops[static_cast<size_t>(n)]);
        int bestFrom = -1;
        int bestTo = -1;
        int best = NoFare;
        for (const LegFare &leg : legs) {
            const int from = meets(leg.from, fromAreas);
            const int to = meets(leg.to, toAreas);
            if (from < 0 || to < 0)
                continue;
            if (from > bestFrom || (from == bestFrom && to > bestTo)) {
                bestFrom = from;
                bestTo = to;
                best = leg.yen;
            } else if (from == bestFrom && to == bestTo && leg.yen != NoFare) {
                best = best == NoFare ? leg.yen : std::min(best, leg.yen);
            }
        }
        return best;
    });
}

// Whether fare_rider_categories.txt gives the category prices.
bool hasRiderPrices(const GtfsFeed &feed, int category)
{
    return category >= 0
        && std::any_of(feed.riderPrices.begin(), feed.riderPrices.end(),
            [&](const GtfsFeed::RiderPrice &price) { return price.category == category; });
}

// Cash comes from fares v1 where the feed has them, or where it has no
// Fares v2 to take it from.
bool cashFromV1(const GtfsFeed &feed)
{
    return feed.hasFareAttributes || feed.fareProducts.empty();
}

} // namespace

GtfsFares::Result GtfsFares::build(
    const GtfsFeed &feed, int routeIndex, const GtfsFeed::Pattern &pattern, bool keepPoleNames)
{
    return buildKind(feed, routeIndex, pattern, keepPoleNames, FareKinds::Kind::Cash, -1);
}

GtfsFares::Result GtfsFares::buildKind(const GtfsFeed &feed, int routeIndex,
    const GtfsFeed::Pattern &pattern, bool keepPoleNames, FareKinds::Kind kind, int childCategory)
{
    using Kind = FareKinds::Kind;
    Result result;
    std::vector<FareRecord> records
        = namedRecords(feed, routeIndex, pattern, keepPoleNames, result);
    if (result.error)
        return result;
    const GtfsFeed::Route &route = feed.routes.at(static_cast<size_t>(routeIndex));
    const bool child = kind == Kind::ChildCash || kind == Kind::ChildIc;
    if (kind == Kind::Cash && cashFromV1(feed)) {
        const PriceOf price = [&feed](int fare, int &yen) {
            const GtfsFeed::Fare &own = feed.fares[static_cast<size_t>(fare)];
            return parseYen(own, own.price, QStringLiteral("fare_attributes.txt"), own.line,
                QStringLiteral("price"), yen);
        };
        faresV1(feed, routeIndex, pattern, price, records, result);
    } else if (kind == Kind::ChildCash && hasRiderPrices(feed, childCategory)) {
        // A fare without a child's price gives children no fare.
        std::vector<const GtfsFeed::RiderPrice *> childPrice(feed.fares.size(), nullptr);
        for (const GtfsFeed::RiderPrice &price : feed.riderPrices) {
            if (price.category == childCategory && !childPrice[static_cast<size_t>(price.fare)])
                childPrice[static_cast<size_t>(price.fare)] = &price;
        }
        const PriceOf price = [&](int fare, int &yen) -> std::optional<Error> {
            const GtfsFeed::RiderPrice *own = childPrice[static_cast<size_t>(fare)];
            if (!own)
                return std::nullopt;
            return parseYen(feed.fares[static_cast<size_t>(fare)], own->price,
                QStringLiteral("fare_rider_categories.txt"), own->line, QStringLiteral("price"),
                yen);
        };
        faresV1(feed, routeIndex, pattern, price, records, result);
    } else {
        const GtfsFeed::Media media
            = kind == Kind::Ic || kind == Kind::ChildIc ? GtfsFeed::Media::Ic : GtfsFeed::Media::Cash;
        faresV2(feed, route, pattern, media, child, childCategory, records, result);
    }
    if (!result.error)
        result.records = std::move(records);
    return result;
}

std::vector<FareKinds::Kind> GtfsFares::kindsOf(
    const GtfsFeed &feed, int routeIndex, int childCategory)
{
    using Kind = FareKinds::Kind;
    const GtfsFeed::Route &route = feed.routes.at(static_cast<size_t>(routeIndex));
    std::vector<Kind> kinds {Kind::Cash};
    for (const Kind kind : FareKinds::Extra) {
        const bool child = kind != Kind::Ic;
        if (child && childCategory < 0)
            continue;
        bool has = false;
        if (kind == Kind::ChildCash && hasRiderPrices(feed, childCategory)) {
            // Fares of the route's rules, or every fare when none names a route.
            std::set<int> used;
            for (const GtfsFeed::FareRule &rule : feed.fareRules) {
                if (rule.fare >= 0 && (rule.route.isEmpty() || rule.route == route.id))
                    used.insert(rule.fare);
            }
            has = std::any_of(feed.riderPrices.begin(), feed.riderPrices.end(),
                [&](const GtfsFeed::RiderPrice &price) {
                    return price.category == childCategory
                        && (feed.fareRules.empty() || used.contains(price.fare));
                });
        } else {
            const GtfsFeed::Media media
                = kind == Kind::ChildCash ? GtfsFeed::Media::Cash : GtfsFeed::Media::Ic;
            const std::vector<LegFare> legs = legFares(feed, route, media, child, childCategory);
            has = std::any_of(legs.begin(), legs.end(),
                [](const LegFare &leg) { return leg.yen != NoFare; });
        }
        if (has)
            kinds.push_back(kind);
    }
    return kinds;
}

QString GtfsFares::kindsText(const std::vector<FareKinds::Kind> &kinds)
{
    QStringList captions;
    for (const FareKinds::Kind kind : kinds)
        captions << FareKinds::caption(kind);
    return captions.join(u'・');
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
