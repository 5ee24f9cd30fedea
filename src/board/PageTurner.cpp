#include "board/PageTurner.h"

#include "platform/SystemClock.h"

#include <algorithm>

PageTurner::PageTurner(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PageTurner::advance);
}

void PageTurner::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    m_startMs = now();
    schedule(m_startMs);
}

qint64 PageTurner::now() const
{
    // The program's steady clock, which a recording drives at its own pace.
    return m_clock ? m_clock() : SystemClock::elapsedMs();
}

void PageTurner::setPlan(const BoardPages::Plan &plan)
{
    m_plan = plan;
    if (m_plan.shown.isEmpty())
        m_plan.shown = {0};
    m_index = 0;
    m_startMs = now();
    schedule(m_startMs);
}

void PageTurner::followPlan(const BoardPages::Plan &plan)
{
    if (plan == m_plan)
        return;
    const qsizetype index = plan.shown.indexOf(page());
    if (index < 0 || plan.pageCount != m_plan.pageCount) {
        setPlan(plan);
        return;
    }
    const qint64 t = now();
    // A page that stood alone has had no stay to count; it starts one now.
    // A stay already over whose turn the timer has not yet made (a busy
    // thread) ends at once rather than starting again.
    qint64 intoStay = 0;
    if (m_plan.turns()) {
        const qint64 elapsed = std::max<qint64>(0, t - m_startMs);
        const bool overdue = qsizetype((elapsed / m_intervalMs) % m_plan.shown.size()) != m_index;
        intoStay = overdue ? m_intervalMs - 1 : elapsed % m_intervalMs;
    }
    m_plan = plan;
    m_index = index;
    m_startMs = t - intoStay - qint64(m_index) * m_intervalMs;
    schedule(t);
}

void PageTurner::setIntervalMs(int ms)
{
    ms = std::clamp(ms, MinSeconds * 1000, MaxSeconds * 1000);
    if (ms == m_intervalMs)
        return;
    m_intervalMs = ms;
    const qint64 t = now();
    // The page in front starts its stay again at the new length.
    m_startMs = t - qint64(m_index) * m_intervalMs;
    schedule(t);
}

void PageTurner::advance()
{
    const qint64 t = now();
    if (m_plan.turns()) {
        const qint64 turns = std::max<qint64>(0, (t - m_startMs) / m_intervalMs);
        const qsizetype index = qsizetype(turns % m_plan.shown.size());
        if (index != m_index) {
            m_index = index;
            emit turned();
        }
    }
    schedule(t);
}

void PageTurner::schedule(qint64 nowMs)
{
    // A driven clock is stepped by whoever drives it, frame by frame.
    if (!m_plan.turns() || (!m_clock && SystemClock::elapsedIsDriven())) {
        m_timer.stop();
        return;
    }
    const qint64 sinceStart = std::max<qint64>(0, nowMs - m_startMs);
    const qint64 next = (sinceStart / m_intervalMs + 1) * m_intervalMs;
    m_timer.start(int(std::clamp<qint64>(next - sinceStart, 1, m_intervalMs)));
}
