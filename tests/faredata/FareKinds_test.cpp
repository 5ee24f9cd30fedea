/*
 * Checks how IC and child fares are obtained beside the cash fare: from a file of their own, by a
 * rule, or not at all. The rounding rules are tested first, then the choice between file and rule,
 * and last the naming and loading of the kind files. Loading compares each kind file with the cash
 * records and drops one whose stops differ, with a warning.
 */
#include <gtest/gtest.h>

#include "faredata/FareKinds.h"
#include "platform/WholeFile.h"

#include <QTemporaryDir>

using FareKinds::Kind;

namespace {

// Fares are listed from ticket 1 on, so rowOf(2, {210, 0}) costs 210 from ticket 1 and 0 for the
// stop's own ticket.
FareRow rowOf(int ticket, std::initializer_list<int> fares)
{
    FareRow row;
    row.TicketNo = qint16(ticket);
    int k = 0;
    for (int yen : fares)
        row.Fares[std::size_t(k++)] = qint16(yen);
    return row;
}

FareRecord recordOf(const QString &name, int ticket, std::initializer_list<int> fares)
{
    const FareRow row = rowOf(ticket, fares);
    return FareRecord {name, row.TicketNo, row.Fares};
}

} // namespace

// Child cash is half the adult fare rounded up to ten yen: 205 gives 102.5, then 110. Child IC is
// the half rounded down to one yen: 205 gives 102. The -1 mark passes through both unchanged.
TEST(FareKinds, TheRulesRoundAsOperatorsDo)
{
    struct Case
    {
        int adult;
        int childCash;
        int childIc;
    };
    const Case cases[] = {
        {210, 110, 105}, {205, 110, 102}, {200, 100, 100}, {0, 0, 0}, {1, 10, 0}, {999, 500, 499},
        {1000, 500, 500}, {1640, 820, 820}, {-1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.adult);
        EXPECT_EQ(FareKinds::childCashFromAdult(c.adult), c.childCash);
        EXPECT_EQ(FareKinds::childIcFromAdult(c.adult), c.childIc);
    }
}

TEST(FareKinds, EachKindComesFromItsFileOrItsRuleOrNotAtAll)
{
    const FareRow cash = rowOf(2, {210, 0});
    FareKinds::Tables none;
    FareKinds::Tables withIc;
    // The 999 is a decoy in the first row: a lookup that takes the wrong record returns it instead
    // of 205.
    withIc.of(Kind::Ic)->push_back(rowOf(1, {999}));
    withIc.of(Kind::Ic)->push_back(rowOf(2, {205, 0}));
    const FareKinds::Rules off;
    // The first flag derives child fares from adult ones, the second lets IC cost the same as
    // cash.
    const FareKinds::Rules child {true, false};
    const FareKinds::Rules both {true, true};
    struct Case
    {
        const char *name;
        Kind kind;
        const FareKinds::Tables *tables;
        FareKinds::Rules rules;
        std::optional<qint16> fare;
    };
    // A kind's own file comes before a rule, and rules can chain: with both on and no file, IC is
    // taken as 210 and child IC as half of it, 105. With the child rule alone there is no IC fare
    // to halve, so child IC has none.
    const Case cases[] = {
        {"cash is the file's", Kind::Cash, &none, off, 210},
        {"no IC without data or rule", Kind::Ic, &none, off, std::nullopt},
        {"IC from its file, row 2", Kind::Ic, &withIc, off, 205},
        {"IC as cash by the rule", Kind::Ic, &none, both, 210},
        {"the file wins over the rule", Kind::Ic, &withIc, both, 205},
        {"child cash by the rule", Kind::ChildCash, &none, child, 110},
        {"no child without the rule", Kind::ChildCash, &withIc, off, std::nullopt},
        {"child IC from the IC file", Kind::ChildIc, &withIc, child, 102},
        {"child IC needs an IC fare", Kind::ChildIc, &none, child, std::nullopt},
        {"child IC from IC as cash", Kind::ChildIc, &none, both, 105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Asks for record 2 and ticket 1, both counted from 1. available() must agree with whether
        // a fare came back.
        EXPECT_EQ(FareKinds::fare(c.kind, cash, 2, 1, *c.tables, c.rules), c.fare);
        EXPECT_EQ(FareKinds::available(c.kind, *c.tables, c.rules), c.fare.has_value());
    }
}

TEST(FareKinds, KindFilesLieBesideTheFareFileAndMustMatchItsStops)
{
    // The kind goes in before the suffix, and the suffix keeps its case.
    EXPECT_EQ(FareKinds::pathFor(QStringLiteral("/d/12.hy3"), Kind::Ic), QStringLiteral("/d/12.ic.hy3"));
    EXPECT_EQ(FareKinds::pathFor(QStringLiteral("/d/12.HY3"), Kind::ChildIc),
        QStringLiteral("/d/12.childic.HY3"));
    EXPECT_EQ(FareKinds::pathFor(QStringLiteral("/d/12.hy3"), Kind::Cash), QStringLiteral("/d/12.hy3"));
    for (Kind kind : FareKinds::All)
        EXPECT_EQ(FareKinds::fromKey(FareKinds::key(kind)), kind);
    // Keys are case-sensitive, so "IC" is not accepted for Ic.
    EXPECT_EQ(FareKinds::fromKey(QStringLiteral("IC")), std::nullopt);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fare = dir.filePath(QStringLiteral("12.hy3"));
    const std::vector<FareRecord> cash {recordOf(QStringLiteral("駅前"), 1, {0}),
        recordOf(QStringLiteral("市役所"), 2, {210, 0})};
    // Writes a kind file where load() will look for it. The cash file itself is not written, since
    // load() takes its records as an argument.
    auto put = [&](Kind kind, const std::vector<FareRecord> &records) {
        ASSERT_TRUE(WholeFile::write(FareKinds::pathFor(fare, kind), FareFile::write(records).bytes).ok);
    };
    put(Kind::Ic, {recordOf(QStringLiteral("駅前"), 1, {0}), recordOf(QStringLiteral("市役所"), 2, {205, 0})});
    put(Kind::ChildCash, {recordOf(QStringLiteral("駅前"), 1, {0})}); // one stop short
    // The number of stops is right, but the second has ticket 3 where the cash records have 2, so
    // this file must be refused too.
    put(Kind::ChildIc, {recordOf(QStringLiteral("駅前"), 1, {0}), recordOf(QStringLiteral("市役所"), 3, {102})});

    const FareKinds::LoadResult loaded = FareKinds::load(fare, cash);
    ASSERT_TRUE(loaded.tables.has(Kind::Ic));
    EXPECT_EQ(loaded.tables.of(Kind::Ic)->at(1).fare(1), 205);
    EXPECT_FALSE(loaded.tables.has(Kind::ChildCash));
    EXPECT_FALSE(loaded.tables.has(Kind::ChildIc));
    // The matching IC file loads without a word; the two refused ones give a warning each, headed
    // by the file's name.
    ASSERT_EQ(loaded.warnings.size(), 2);
    EXPECT_TRUE(loaded.warnings[0].startsWith(QStringLiteral("12.child.hy3: "))) << loaded.warnings[0].toStdString();
    EXPECT_TRUE(loaded.warnings[1].startsWith(QStringLiteral("12.childic.hy3: "))) << loaded.warnings[1].toStdString();

    // A route without kind files is the route of old: nothing, and no word.
    QTemporaryDir bare;
    const FareKinds::LoadResult plain = FareKinds::load(bare.filePath(QStringLiteral("1.hy3")), cash);
    for (Kind kind : FareKinds::Extra)
        EXPECT_FALSE(plain.tables.has(kind));
    EXPECT_TRUE(plain.warnings.isEmpty());
}
