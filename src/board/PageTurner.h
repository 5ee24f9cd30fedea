#pragma once

#include "board/BoardPages.h"

#include <QObject>
#include <QTimer>

#include <functional>

// The page in front of a board that turns pages: a state driven by a clock.
// The page shown is a function of the time since the plan was set alone,
// one interval per page; a single-shot timer wakes the turner at the next
// turn and nothing runs in between.
class PageTurner : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultSeconds = 5;
    static constexpr int MinSeconds = 1;
    static constexpr int MaxSeconds = 60;

    explicit PageTurner(QObject *parent = nullptr);

    // The clock in milliseconds; without one it is the program's steady
    // clock (SystemClock::elapsedMs), which a recording drives.
    void setClock(std::function<qint64()> clock);

    // A new plan starts on its first shown page.
    void setPlan(const BoardPages::Plan &plan);
    // The same route's pages at another stop: the page in front stays, with
    // what is left of its stay, while the plan still shows it; otherwise the
    // plan starts again. The same plan changes nothing.
    void followPlan(const BoardPages::Plan &plan);
    const BoardPages::Plan &plan() const { return m_plan; }

    // The time each page stays; a change keeps the page in front, which
    // then stays the new interval.
    void setIntervalMs(int ms);
    int intervalMs() const { return m_intervalMs; }

    // The page in front (0 is ticket numbers 1 ... N) and the route's pages.
    int page() const { return m_plan.shown.value(m_index, 0); }
    int pageCount() const { return m_plan.pageCount; }

    // Catches up with the clock; emits turned() when the page changed.
    void advance();

signals:
    void turned();

private:
    qint64 now() const;
    void schedule(qint64 nowMs);

    BoardPages::Plan m_plan;
    qsizetype m_index = 0;
    qint64 m_startMs = 0;
    int m_intervalMs = DefaultSeconds * 1000;
    QTimer m_timer;
    std::function<qint64()> m_clock;
};
