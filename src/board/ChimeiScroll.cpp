/*
 * Moves a scrolling canvas by counting half-millisecond ticks instead of repaints. After start(),
 * advanceTo() alternates pauses and passes until it has caught up with the clock, and the tick
 * marks of the pause's end and the last pass carry the time line from call to call. For a late
 * frame resumeAfterHold() has to come before advanceTo(), or the held time has already been
 * scrolled.
 */
#include "board/ChimeiScroll.h"

#include <algorithm>
#include <climits>
#include <cmath>

void ChimeiScroll::start(qint64 nowMs, int viewportHeight, int canvasHeight, qint32 wait)
{
    m_canvasHeight = canvasHeight;
    m_firstPause = true;
    beginPause(ticks(nowMs), wait, viewportHeight);
}

void ChimeiScroll::stop()
{
    m_phase = Phase::Idle;
    m_firstPause = false;
    m_p = 0;
}

void ChimeiScroll::beginPause(qint64 tick, qint32 wait, int viewportHeight)
{
    m_phase = Phase::Pausing;
    m_viewportHeight = viewportHeight;
    m_p = viewportHeight;
    m_pauseEndTick = tick + ticks(std::max<qint32>(wait, 0));
}

ChimeiScroll::Step ChimeiScroll::advanceTo(
    qint64 nowMs, qint16 speed, qint32 wait, int viewportHeight)
{
    Step step;
    const qint64 now = ticks(nowMs);
    m_viewportHeight = viewportHeight;
    while (m_phase != Phase::Idle) {
        if (m_phase == Phase::Pausing) {
            if (now < m_pauseEndTick)
                break;
            if (m_firstPause && speed == 0) {
                // Only this call's copy changes; the owner has to store the 1, or the next call's
                // 0 stops the canvas.
                speed = 1;
                step.raiseSpeedToOne = true;
            }
            m_firstPause = false;
            m_p = viewportHeight;
            m_phase = Phase::Passing;
            // Passes count from the pause's end, not from now, so a frame 10 ms late still runs
            // its 20 passes.
            m_lastPassTick = m_pauseEndTick;
            continue;
        }

        if (speed == 0) {
            // Passes that move nothing can never reach the restart.
            m_lastPassTick = std::max(m_lastPassTick, now);
            break;
        }
        // Speed 5 gives 0.025 pixels a pass. With a column of 100 and a canvas of 300 the position
        // runs from 100 to -400: 20000 passes, or 10 seconds.
        const double delta = speed / 200.0;
        const float limit = -static_cast<float>(viewportHeight);
        bool restarted = false;
        while (m_lastPassTick < now) {
            ++m_lastPassTick;
            m_p -= delta;
            // The restart test is made in single precision, so that the
            // rounding of the summed steps cannot delay it by a pass.
            if (static_cast<float>(m_p) + static_cast<float>(m_canvasHeight) <= limit) {
                beginPause(m_lastPassTick, wait, viewportHeight);
                restarted = true;
                break;
            }
        }
        if (!restarted)
            break;
    }
    return step;
}

bool ChimeiScroll::resumeAfterHold(qint64 dueMs, qint64 nowMs)
{
    const qint64 late = nowMs - dueMs;
    if (m_phase == Phase::Idle || late <= HeldMs)
        return false;
    // The held time is taken out of the scroll's own time line.
    m_pauseEndTick += ticks(late);
    // Both marks move whatever the phase, since the one not in use is set afresh before it is next
    // read.
    m_lastPassTick += ticks(late);
    return true;
}

int ChimeiScroll::canvasTop() const
{
    switch (m_phase) {
    case Phase::Idle: return 0;
    case Phase::Pausing: return m_viewportHeight;
    case Phase::Passing: break;
    }
    return int(std::lround(std::clamp(m_p, double(INT_MIN / 2), double(INT_MAX / 2))));
}

qint64 ChimeiScroll::msUntilNextMove(qint64 nowMs) const
{
    if (m_phase != Phase::Pausing)
        return 0;
    const qint64 left = m_pauseEndTick - ticks(nowMs);
    // Rounded up, so that a timer does not fire before the pause ends: 3 ticks left give 2 ms.
    return left <= 0 ? 0 : (left + 1) / 2;
}
