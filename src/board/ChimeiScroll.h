#pragma once

#include <QtGlobal>

// The stop-name scroll as a state machine driven by the clock. A pass runs
// every half millisecond (2000 passes a second) and raises the canvas by
// Speed / 200 pixels, so the position is a function of the elapsed time
// alone; the owner repaints at the display's rate and asks where the canvas
// is. Before the first pass and after each restart the canvas waits below
// the column for ScrollStartWait milliseconds, without holding anything up.
class ChimeiScroll
{
public:
    static constexpr qint64 PassesPerSecond = 2000;

    enum class Phase { Idle, Pausing, Passing };

    // Begins a scroll: the canvas lies below the column and the first pause
    // runs for wait milliseconds from nowMs.
    void start(qint64 nowMs, int viewportHeight, int canvasHeight, qint32 wait);

    // Ends the scroll; the canvas goes back to the top of the column.
    void stop();

    struct Step
    {
        // Speed was 0 when the first pass began and must be set to 1.
        bool raiseSpeedToOne = false;
    };

    // Runs every pass and pause due by nowMs. speed applies to the passes of
    // this step, wait to each pause that begins in it, and viewportHeight is
    // the column's height now.
    Step advanceTo(qint64 nowMs, qint16 speed, qint32 wait, int viewportHeight);

    // A frame of the display that was due at dueMs came at nowMs. When it
    // came more than HeldMs late, the GUI thread was held (a synchronous
    // sound, the route-setting pause), during which the column does not
    // scroll: the scroll then resumes from where it stood at dueMs, and its
    // pause, if one runs, ends that much later. Returns whether it was held.
    static constexpr qint64 HeldMs = 100;
    bool resumeAfterHold(qint64 dueMs, qint64 nowMs);

    Phase phase() const { return m_phase; }
    bool isRunning() const { return m_phase != Phase::Idle; }
    double position() const { return m_p; }
    // The canvas's top in whole pixels, so that the dots stay on their grid.
    int canvasTop() const;
    // Milliseconds until the canvas next moves: the rest of a pause, else 0.
    qint64 msUntilNextMove(qint64 nowMs) const;

private:
    static qint64 ticks(qint64 ms) { return ms * 2; }
    void beginPause(qint64 tick, qint32 wait, int viewportHeight);

    Phase m_phase = Phase::Idle;
    bool m_firstPause = false;
    int m_viewportHeight = 0;
    int m_canvasHeight = 0;
    double m_p = 0;
    qint64 m_pauseEndTick = 0;
    qint64 m_lastPassTick = 0;
};
