/*
 * Tests how the board spreads a route's fares over its boxes: the layout of each model, the
 * division of ticket numbers into pages, the label texts, the timed turning of pages and the
 * settings file. The parts form a chain: a model gives the box count, a plan makes page indexes
 * from that count and the route's ticket range, and the page turner walks those indexes by a
 * clock. Boxes and labels count from 1, pages from 0. The turner tests move time by hand, and the
 * settings tests write to temporary directories.
 */
#include "board/BoardModel.h"
#include "board/BoardModelSettings.h"
#include "board/BoardPages.h"
#include "board/BuiltInPanel.h"
#include "board/PageTurner.h"
#include "board/SeirikenLabels.h"
#include "faredata/DataIo.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;

TEST(BoardModel, EachModelHoldsItsBoxesInRowsThatFitAFullHdScreen)
{
    struct
    {
        Id id;
        QString name;
        QString key;
        int boxes;
        int columns;
        int rows;
    } const cases[] = {
        {Id::Standard32, u"32コマ（標準）"_s, u"led32"_s, 32, 8, 4},
        {Id::Led40, u"40コマ"_s, u"led40"_s, 40, 10, 4},
        {Id::Led60, u"60コマ"_s, u"led60"_s, 60, 15, 4},
        {Id::Led80, u"80コマ"_s, u"led80"_s, 80, 20, 4},
        {Id::Led100, u"100コマ"_s, u"led100"_s, 100, 20, 5},
        {Id::Led150, u"150コマ"_s, u"led150"_s, 150, 25, 6},
    };
    // The loop covers only the table, so a model added without a row here must stop the test.
    ASSERT_EQ(BoardModel::all().size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const BoardModel m = BoardModel::of(c.id);
        EXPECT_EQ(m.name(), c.name);
        EXPECT_EQ(m.boxCount(), c.boxes);
        EXPECT_EQ(m.columns(), c.columns);
        EXPECT_EQ(m.rows(), c.rows);
        EXPECT_EQ(BoardModel::fromKey(c.key), c.id);
        const QRect board(QPoint(), m.boardSize());
        EXPECT_LE(board.width(), 1920);
        EXPECT_LE(board.height(), 1080 - 200); // room for the panel below it
        // Box numbers run from 1 to the box count; the number just outside either end gives an
        // empty rectangle, not a neighbour's place.
        EXPECT_TRUE(m.fareBoxRect(0).isEmpty());
        EXPECT_TRUE(m.fareBoxRect(c.boxes + 1).isEmpty());
        const QRect column = m.stopNameRect();
        EXPECT_TRUE(board.contains(column));
        EXPECT_TRUE(board.contains(m.pageMarkRect()));
        for (int i = 1; i <= c.boxes; ++i) {
            const QRect box = m.fareBoxRect(i), label = m.labelRect(i);
            // At the standard's size, so that every model is as legible.
            EXPECT_EQ(box.size(), QSize(51, 26)) << i;
            EXPECT_EQ(label.size(), QSize(54, 21)) << i;
            EXPECT_TRUE(board.contains(box)) << i;
            EXPECT_LT(label.top(), box.top()) << i;
            EXPECT_FALSE(box.intersects(column)) << i;
            EXPECT_FALSE(box.intersects(m.pageMarkRect())) << i;
            // Box i + 1 stands to the right in the same row, or starts the next.
            if (i % c.columns != 0) {
                // With 8 columns, boxes 1 to 7 share their top with the next box, and box 8 takes
                // the other branch.
                EXPECT_EQ(m.fareBoxRect(i + 1).top(), box.top()) << i;
            } else if (i < c.boxes) {
                // The last box also ends a row but has no successor, hence the bound on i.
                // QRect::bottom() is the last pixel row inside the box, so a greater top means the
                // two rows do not overlap.
                EXPECT_GT(m.fareBoxRect(i + 1).top(), box.bottom()) << i;
            }
        }
        // The first label stands where the standard's does, for its 26/27 rule.
        EXPECT_EQ(m.labelRect(1).top(), 26);
    }
    EXPECT_FALSE(BoardModel::fromKey(u"led33"_s).has_value());
}

// Changing the geometry of the standard model or of BuiltInPanel alone fails here. QImage's
// comparison includes the pixel format, which is why the drawn picture is converted before it is
// compared.
TEST(BoardModel, TheStandardModelIsTheBoardOfThirtyTwoBoxes)
{
    const BoardModel m = BoardModel::of(Id::Standard32);
    EXPECT_EQ(m.boardSize(), BuiltInPanel::boardSize());
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(m.fareBoxRect(i), BuiltInPanel::fareBoxRect(i));
        EXPECT_EQ(m.labelRect(i), BuiltInPanel::labelRect(i));
    }
    EXPECT_EQ(m.stopNameRect(), BuiltInPanel::stopNameRect());
    // The picture drawn from the model's layout is the picture the build drew.
    EXPECT_EQ(
        BuiltInPanel::draw(BuiltInPanel::standardLayout()).convertToFormat(QImage::Format_RGB32),
        BuiltInPanel::picture());
}

TEST(BoardModel, TheSmallestModelHoldingARouteIsNamed)
{
    EXPECT_EQ(BoardModel::smallestHolding(32), Id::Standard32);
    // One ticket more than a model has boxes moves the choice to the next larger model.
    EXPECT_EQ(BoardModel::smallestHolding(33), Id::Led40);
    EXPECT_EQ(BoardModel::smallestHolding(52), Id::Led60);
    EXPECT_EQ(BoardModel::smallestHolding(101), Id::Led150);
    EXPECT_EQ(BoardModel::smallestHolding(150), Id::Led150);
}

TEST(BoardPages, PagesHoldTheTicketNumbersOfTheRouteOnly)
{
    struct
    {
        int boxes;
        int highest;
        int start;
        bool enabled;
        // Counts the pages of the whole route, including those left out of `shown`.
        int pageCount;
        // Page indexes in turning order. With 32 boxes, ticket 33 is the first of index 1, so
        // boarding at 33 drops index 0, while boarding at 32 keeps it.
        QList<int> shown;
    } const cases[] = {
        {32, 60, 1, true, 2, {0, 1}},
        {32, 64, 1, true, 2, {0, 1}},
        {32, 65, 1, true, 3, {0, 1, 2}},
        {32, 150, 1, true, 5, {0, 1, 2, 3, 4}},
        {32, 52, 40, true, 2, {1}}, // boarded at 40: page 1 would be blank
        {32, 100, 33, true, 4, {1, 2, 3}},
        {32, 100, 32, true, 4, {0, 1, 2, 3}},
        {32, 32, 1, true, 1, {0}}, // the route fits
        {60, 60, 1, true, 1, {0}},
        {40, 150, 1, true, 4, {0, 1, 2, 3}},
        {100, 150, 1, true, 2, {0, 1}},
        {150, 150, 1, true, 1, {0}},
        {32, 60, 1, false, 1, {0}}, // pages off: the first page only
        {32, 20, 40, true, 1, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxes << " boxes, " << c.highest << " from " << c.start
                                        << (c.enabled ? " on" : " off"));
        // The highest number is passed again as the highest ticket held, so with pages on only
        // those before the start can drop out.
        const BoardPages::Plan plan
            = BoardPages::plan(c.boxes, c.highest, c.start, c.highest, c.enabled);
        EXPECT_EQ(plan.pageCount, c.pageCount);
        EXPECT_EQ(plan.shown, c.shown);
        // Turning depends on the pages shown, not on the page count: 52 tickets from 40 make two
        // pages, but only index 1 is shown, so nothing turns.
        EXPECT_EQ(plan.turns(), c.shown.size() > 1);
    }
    EXPECT_EQ(BoardPages::mark(0, 2), u"1/2"_s);
    EXPECT_EQ(BoardPages::mark(4, 5), u"5/5"_s);
}

TEST(BoardPages, TheHighestTicketNumberIsTheLargestOfTheStops)
{
    std::vector<FareRow> stops(5);
    for (int i = 0; i < 5; ++i)
        stops[std::size_t(i)].TicketNo = qint16(i + 1);
    stops[2].TicketNo = 52;
    EXPECT_EQ(BoardPages::highestTicketNumber(stops), 52);
    stops[2].TicketNo = 300; // beyond the fare columns
    // The number is clamped, not skipped: skipping 300 would leave 5 as the largest.
    EXPECT_EQ(BoardPages::highestTicketNumber(stops), 150);
    for (FareRow &stop : stops)
        stop.TicketNo = 0;
    EXPECT_EQ(BoardPages::highestTicketNumber(stops), 5); // no numbers: the stop count
    EXPECT_EQ(BoardPages::highestTicketNumber({}), 0);
}

TEST(SeirikenLabelPages, TheNumberingRuleContinuesPastThirtyTwo)
{
    struct
    {
        qint16 style;
        // With 1, a single digit gets a leading zero; 150 keeps its three digits.
        qint16 pad;
        int count;
        // The number of columns before this page: label 1 at offset 32 stands for column 33, or
        // reads 32 in a style that counts from 0.
        int offset;
        int label;
        // No value and an empty string differ: style 12 empties label 1 but has no text at all for
        // label 33.
        std::optional<QString> text;
    } const cases[] = {
        {0, 0, 32, 32, 1, u"３３"_s}, // page 2 of the standard board
        {0, 0, 32, 32, 32, u"６４"_s}, {0, 1, 150, 0, 150, u"１５０"_s},
        {0, 1, 60, 0, 5, u"０５"_s}, {1, 0, 32, 32, 1, u"３２"_s}, // counted from 0
        {1, 0, 60, 0, 60, u"５９"_s}, {2, 0, 60, 0, 1, u"な し"_s}, {2, 0, 60, 0, 45, u"４４"_s},
        {3, 0, 32, 32, 1, u"３３"_s}, // the word is the first column's only
        {2, 0, 32, 32, 1, u"３２"_s}, {5, 0, 40, 0, 1, u"無 券"_s}, {5, 0, 40, 0, 40, u"４０"_s},
        {10, 0, 40, 40, 1, u"４０"_s},
        {12, 0, 40, 0, 1, QString()}, // past the list: the word cleared, no numbers
        {12, 0, 40, 0, 33, std::nullopt}, {-1, 0, 40, 0, 35, std::nullopt},
        {0, 0, 40, 0, 41, std::nullopt}, // no such label
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " label " << c.label << " of "
                                        << c.count << " from " << c.offset);
        const SeirikenLabels labels = SeirikenLabels::forStyle(c.style, c.pad, c.count, c.offset);
        EXPECT_EQ(labels.text(c.label), c.text);
    }
}

// Replaces real time with `now`, so stays of several seconds need no waiting. These tests run no
// event loop, so the turner's own timer cannot turn a page in between.
class PageTurnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any plan, because the first stay is measured on this clock. The lambda reads
        // the field at each call, so later changes to `now` reach the turner.
        turner.setClock([this] { return now; });
    }

    // What the turner's timer does when it fires at `ms`.
    void at(qint64 ms)
    {
        now = ms;
        turner.advance();
    }

    // The first stay starts here; with the turner's initial interval of 5000 ms the first turn is
    // due at 6000.
    qint64 now = 1000;
    PageTurner turner;
};

TEST_F(PageTurnerTest, PagesTurnEveryIntervalOverTheShownPagesOnly)
{
    QSignalSpy turned(&turner, &PageTurner::turned);
    turner.setPlan(BoardPages::plan(32, 100, 33, 100, true)); // pages 2, 3, 4
    EXPECT_EQ(turner.page(), 1);
    EXPECT_EQ(turner.pageCount(), 4);
    at(5999);
    EXPECT_EQ(turner.page(), 1);
    EXPECT_EQ(turned.count(), 0);
    at(6000);
    EXPECT_EQ(turner.page(), 2);
    at(11000);
    EXPECT_EQ(turner.page(), 3);
    at(16000);
    EXPECT_EQ(turner.page(), 1); // round again, past the blank page 1
    EXPECT_EQ(turned.count(), 3);
    // A late wake-up lands on the page the time gives, not one further.
    at(16000 + 5000 * 4);
    // Four stays have passed since index 1 came up: 2, 3, 1, 2.
    EXPECT_EQ(turner.page(), 2);
}

TEST_F(PageTurnerTest, ARouteThatFitsNeverTurnsAndNothingWakes)
{
    QSignalSpy turned(&turner, &PageTurner::turned);
    turner.setPlan(BoardPages::plan(32, 30, 1, 30, true));
    at(100000);
    EXPECT_EQ(turner.page(), 0);
    EXPECT_EQ(turned.count(), 0);
    // Holds both when the turner has no timer child and when it has an idle one.
    EXPECT_FALSE(turner.findChild<QTimer *>() && turner.findChild<QTimer *>()->isActive());
}

TEST_F(PageTurnerTest, ANewIntervalKeepsThePageInFront)
{
    turner.setPlan(BoardPages::plan(32, 96, 1, 96, true));
    at(6000);
    ASSERT_EQ(turner.page(), 1);
    at(7000);
    // The new interval counts from this call, not from the turn at 6000: 7000 + 10000 = 17000,
    // where counting from the turn would give 16000.
    turner.setIntervalMs(10000);
    at(16999);
    EXPECT_EQ(turner.page(), 1);
    at(17000);
    EXPECT_EQ(turner.page(), 2);
    // A new plan starts again on its first page.
    turner.setPlan(BoardPages::plan(32, 96, 1, 96, true));
    EXPECT_EQ(turner.page(), 0);
}

TEST(BoardModelSettings, WhatIsWrittenReadsBackAndDamageGivesTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"m.conf"_s);
    BoardModelSettings saved;
    saved.model = Id::Led100;
    saved.pages = true;
    saved.pageSeconds = 12;
    saved.fareRules = {true, false};
    {
        // The inner scope destroys this object before the file is read back, and QSettings writes
        // out its pending changes on destruction.
        QSettings file(path, QSettings::IniFormat);
        saved.write(file);
    }
    EXPECT_EQ(BoardModelSettings::read(QSettings(path, QSettings::IniFormat)), saved);

    struct
    {
        const char *model;
        const char *pages;
        const char *seconds;
        // Values fall back one by one: in the last row the model and the seconds are unusable, yet
        // pages stays on. Model keys are case-sensitive, "yes" and "1" do not count as true, and 0
        // and 61 seconds give the default.
        BoardModelSettings expected;
    } const cases[] = {
        {"led150", "false", "3", {Id::Led150, false, 3, {}}},
        {"led33", "yes", "0", {}},
        {"", "1", "61", {}},
        {"LED60", "true", "x", {Id::Standard32, true, 5, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // The rounds share one file, but each overwrites all three keys, so nothing carries over.
        QSettings file(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
        file.setValue(u"BoardModel/model"_s, QString::fromLatin1(c.model));
        file.setValue(u"BoardModel/pages"_s, QString::fromLatin1(c.pages));
        file.setValue(u"BoardModel/pageSeconds"_s, QString::fromLatin1(c.seconds));
        EXPECT_EQ(BoardModelSettings::read(file), c.expected);
    }
}

TEST(BoardModelSettings, TheFareRulesAreOffUnlessTheFileSaysTrueAndSaveAloneKeepsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"m.conf"_s);
    BoardModelSettings::setFileOverride(path);
    // Clears the override even when an ASSERT leaves the test early. Declared after `dir`, the
    // guard runs before the directory is removed.
    const auto restore = qScopeGuard([] { BoardModelSettings::setFileOverride({}); });
    // Nothing has been written yet, so this is the result for a missing file.
    EXPECT_EQ(BoardModelSettings::loadFareRules(), FareKinds::Rules {});

    struct
    {
        const char *child;
        const char *ic;
        // Only the exact lower-case "true" switches a rule on, and the two rules are read
        // independently.
        FareKinds::Rules expected;
    } const cases[] = {
        {"true", "false", {true, false}},
        {"false", "true", {false, true}},
        {"1", "yes", {false, false}},
        {"", "TRUE", {false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.child);
        QSettings file(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
        file.setValue(u"FareKinds/childFromAdult"_s, QString::fromLatin1(c.child));
        file.setValue(u"FareKinds/icFromCash"_s, QString::fromLatin1(c.ic));
        EXPECT_EQ(BoardModelSettings::read(file).fareRules, c.expected);
    }

    BoardModelSettings model;
    model.model = Id::Led80;
    model.pages = true;
    ASSERT_TRUE(model.save());
    // Runs after save() has written the file with both rules off. Only the rules may change, so
    // load() must still give Led80 with pages on.
    ASSERT_TRUE(BoardModelSettings::saveFareRules({false, true}));
    model.fareRules = {false, true};
    EXPECT_EQ(BoardModelSettings::load(), model);
    EXPECT_EQ(BoardModelSettings::loadFareRules(), (FareKinds::Rules {false, true}));
}
