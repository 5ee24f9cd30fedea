#include "board/BoardModel.h"
#include "board/BoardPages.h"
#include "board/PageTurner.h"
#include "faredata/DataIo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;

namespace {

// Stops 1 ... count, each with the ticket number `ticket(n)`.
std::vector<FareRow> stopsNumbered(int count, const std::function<int(int)> &ticket)
{
    std::vector<FareRow> stops(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n)
        stops[std::size_t(n - 1)].TicketNo = qint16(ticket(n));
    return stops;
}

} // namespace

TEST(BoardPagesAtAStop, APageIsShownOnlyWhileItHoldsATicketHeldOnBoard)
{
    struct
    {
        int boxes;
        int highest;
        int start;
        int held;
        int pageCount;
        QList<int> shown;
    } const cases[] = {
        // A 39-stop route set at section 30: at stop 30 only ticket 30 is held.
        {32, 39, 30, 30, 2, {0}},
        {32, 39, 30, 32, 2, {0}},
        {32, 39, 30, 33, 2, {0, 1}},
        {32, 39, 30, 39, 2, {0, 1}},
        // Boarded at 33: the first page holds nothing a passenger can have.
        {32, 39, 33, 33, 2, {1}},
        {32, 39, 33, 39, 2, {1}},
        // From the first section the pages join as the tickets reach them.
        {32, 150, 1, 1, 5, {0}},
        {32, 150, 1, 64, 5, {0, 1}},
        {32, 150, 1, 65, 5, {0, 1, 2}},
        {32, 150, 40, 100, 5, {1, 2, 3}},
        {32, 150, 65, 150, 5, {2, 3, 4}},
        // Boxes per page are the model's, not 32.
        {40, 100, 1, 40, 3, {0}},
        {40, 100, 1, 41, 3, {0, 1}},
        {40, 100, 35, 80, 3, {0, 1}},
        {40, 100, 41, 81, 3, {1, 2}},
        {60, 150, 61, 150, 3, {1, 2}},
        {60, 150, 1, 120, 3, {0, 1}},
        {100, 150, 1, 101, 2, {0, 1}},
        {100, 150, 101, 101, 2, {1}},
        // Held below the section (the stops' numbers skip it): the page where
        // the fares start, never an empty plan.
        {32, 60, 40, 38, 2, {1}},
        {32, 60, 1, 0, 2, {0}},
        // More tickets held than the route has: the route's pages only.
        {32, 60, 1, 150, 2, {0, 1}},
        // A route that fits has one page whatever is held.
        {150, 150, 1, 150, 1, {0}},
        {32, 32, 5, 32, 1, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxes << " boxes, tickets to " << c.highest
                                        << ", from " << c.start << ", held to " << c.held);
        const BoardPages::Plan plan = BoardPages::plan(c.boxes, c.highest, c.start, c.held, true);
        EXPECT_EQ(plan.pageCount, c.pageCount);
        EXPECT_EQ(plan.shown, c.shown);
        // Pages off: the first page alone, whatever is held.
        EXPECT_EQ(
            BoardPages::plan(c.boxes, c.highest, c.start, c.held, false), BoardPages::Plan {});
    }
}

TEST(BoardPagesAtAStop, TheTicketsHeldAreThoseOfTheStopsPassedSoFar)
{
    const auto own = stopsNumbered(39, [](int n) { return n; });
    // Several stops share a ticket number, one has none.
    const auto shared = stopsNumbered(10, [](int n) { return n == 4 ? 0 : (n + 1) / 2 * 10; });
    const auto none = stopsNumbered(39, [](int) { return 0; });
    const auto beyond = stopsNumbered(3, [](int n) { return n * 100; });
    struct
    {
        const std::vector<FareRow> &stops;
        int stop;
        int held;
    } const cases[] = {
        {own, 1, 1}, {own, 30, 30}, {own, 39, 39}, {own, 40, 39}, // past the route: its last stop
        {own, 0, 0}, {shared, 3, 20}, {shared, 4, 20}, {shared, 5, 30}, {shared, 10, 50},
        {none, 30, 30}, // no numbers: the stop number is the ticket
        {none, 60, 39}, {beyond, 1, 100}, {beyond, 2, 150}, // no fare column past 150
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop << " of " << c.stops.size());
        EXPECT_EQ(BoardPages::highestHeld(c.stops, c.stop), c.held);
    }
}

TEST(BoardPagesNotice, TheNoticeNamesTheTicketsThatHaveNoBox)
{
    struct
    {
        Id model;
        int highest;
        QString range;
    } const cases[] = {
        {Id::Standard32, 60, u"33 番から 60 番"_s},
        {Id::Standard32, 33, u"33 番から 33 番"_s},
        {Id::Led40, 52, u"41 番から 52 番"_s},
        {Id::Led100, 150, u"101 番から 150 番"_s},
    };
    for (const auto &c : cases) {
        const BoardModel m = BoardModel::of(c.model);
        SCOPED_TRACE(m.name().toStdString());
        const BoardModel holding = BoardModel::of(BoardModel::smallestHolding(c.highest));
        const QString text
            = BoardPages::adviceText(u"123"_s, c.highest, m.boxCount(), m.name(), holding.name());
        EXPECT_TRUE(text.contains(c.range)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"系統 123 の整理券番号は %1 番まで"_s.arg(c.highest)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"「%1」には %2 番までの運賃"_s.arg(m.name()).arg(m.boxCount())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"「%1」にするか"_s.arg(holding.name()))) << text.toStdString();
    }
}

namespace {

// A turner on a clock that runs with real time, which a test can also move
// on at once: the turner's own timer fires in real time, and what it finds
// when it fires is read from this clock.
class RealTimerTurner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        running.start();
        turner.setClock([this] { return running.elapsed() + skipped; });
        turner.setIntervalMs(PageTurner::MinSeconds * 1000);
        connect();
    }

    void connect()
    {
        QObject::connect(&turner, &PageTurner::turned, &turner, [this] {
            seen.append(turner.page());
            events.append(u"turned"_s);
            lastTurn = clock();
        });
    }

    qint64 clock() const { return running.elapsed() + skipped; }

    // Moves the clock to a little before the end of the stay that began at
    // `stayStart`, however long the machine took to get here, so that the
    // turn is due well before half a stay of real time.
    void leaveOfStay(qint64 stayStart)
    {
        skipped = stayStart + turner.intervalMs() - 200 - running.elapsed();
    }

    // A mark in the order of events after `ms` of real time.
    void markAfter(int ms, const QString &name)
    {
        QTimer::singleShot(ms, &turner, [this, name] { events.append(name); });
    }

    // Waits for the next turn on the turner's own timer.
    bool waitForTurn()
    {
        QSignalSpy turned(&turner, &PageTurner::turned);
        return turned.wait(10000);
    }

    QElapsedTimer running;
    qint64 skipped = 0;
    qint64 lastTurn = 0;
    PageTurner turner;
    QList<int> seen;
    QStringList events;
};

} // namespace

TEST_F(RealTimerTurner, ItsOwnTimerWakesForWhatIsLeftOfTheStay)
{
    const int interval = turner.intervalMs();
    turner.setPlan(BoardPages::plan(32, 96, 1, 96, true)); // pages 0, 1, 2
    const qint64 stayStart = running.elapsed();
    ASSERT_EQ(turner.page(), 0);
    // Most of the first stay passes at once; the turner catches up and
    // must wake for the little that is left, not for a whole stay.
    leaveOfStay(stayStart);
    turner.advance();
    EXPECT_EQ(turner.page(), 0);
    markAfter(interval / 2, u"half a stay"_s);
    ASSERT_TRUE(waitForTurn());
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() >= 2; }, 10000));
    EXPECT_EQ(events, (QStringList {u"turned"_s, u"half a stay"_s}));
    EXPECT_EQ(seen, (QList<int> {1}));

    // From then on one page a stay, each on the timer alone, round to the first.
    ASSERT_TRUE(waitForTurn());
    ASSERT_TRUE(waitForTurn());
    EXPECT_EQ(seen, (QList<int> {1, 2, 0}));
}

TEST_F(RealTimerTurner, APageThatJoinsAtAStopKeepsThePageInFrontForWhatIsLeft)
{
    const int interval = turner.intervalMs();
    // Boarded at 30 on a route of 96 tickets: the first page alone at stop 30.
    turner.setPlan(BoardPages::plan(32, 96, 30, 30, true));
    turner.followPlan(BoardPages::plan(32, 96, 30, 31, true));
    EXPECT_EQ(turner.page(), 0);
    // Alone, the page has no stay to count: the turner sleeps however long it stands.
    skipped = 10 * interval;
    turner.advance();
    EXPECT_EQ(turner.page(), 0);
    EXPECT_TRUE(seen.isEmpty());

    // At stop 33 the second page joins; the first stays its whole stay from then.
    turner.followPlan(BoardPages::plan(32, 96, 30, 33, true));
    EXPECT_EQ(turner.page(), 0);
    markAfter(interval / 2, u"half a stay"_s);
    ASSERT_TRUE(waitForTurn());
    EXPECT_EQ(seen, (QList<int> {1}));
    EXPECT_EQ(events.value(0), u"half a stay"_s);

    // Most of page 2's stay passes, then at stop 65 the third page joins:
    // page 2 stays in front for what is left of its stay, no more.
    leaveOfStay(lastTurn);
    turner.followPlan(BoardPages::plan(32, 96, 30, 65, true));
    EXPECT_EQ(turner.page(), 1);
    events.clear();
    markAfter(interval / 2, u"half a stay"_s);
    ASSERT_TRUE(waitForTurn());
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() >= 2; }, 10000));
    EXPECT_EQ(events, (QStringList {u"turned"_s, u"half a stay"_s}));
    EXPECT_EQ(seen, (QList<int> {1, 2}));

    // Back below 65 (a step back): page 3 goes, and the first page is in front.
    turner.followPlan(BoardPages::plan(32, 96, 30, 40, true));
    EXPECT_EQ(turner.page(), 0);
    ASSERT_TRUE(waitForTurn());
    EXPECT_EQ(seen, (QList<int> {1, 2, 1}));
    // Back below 33: the first page alone, and nothing wakes any more.
    turner.followPlan(BoardPages::plan(32, 96, 30, 32, true));
    EXPECT_EQ(turner.page(), 0);
    EXPECT_FALSE(turner.findChild<QTimer *>() && turner.findChild<QTimer *>()->isActive());
}

TEST_F(RealTimerTurner, AStayThatRanOutBeforeAStepEndsAtOnce)
{
    const int interval = turner.intervalMs();
    turner.setPlan(BoardPages::plan(32, 96, 30, 33, true)); // pages 0 and 1
    // The whole stay passes while the thread is busy, then a step adds a page.
    skipped = interval + 100;
    turner.followPlan(BoardPages::plan(32, 96, 30, 65, true));
    markAfter(interval / 2, u"half a stay"_s);
    ASSERT_TRUE(waitForTurn());
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() >= 2; }, 10000));
    EXPECT_EQ(events, (QStringList {u"turned"_s, u"half a stay"_s}));
    EXPECT_EQ(seen, (QList<int> {1}));
}
