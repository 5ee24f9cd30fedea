#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>

// The pause and the clock of the program. A pause blocks the GUI thread
// without handling events, which is what the callers want; tests replace
// both so that they run instantly and on a date of their choosing.
class SystemClock
{
public:
    static void Sleep(int milliseconds);
    // A pause during which the event loop runs: windows repaint, timers
    // fire and input arrives. The caller keeps its own input out (a gate)
    // for as long as it must. Tests' sleep handler stands in for it too.
    static void SleepRunningEvents(int milliseconds);
    static QDate today();
    static QDateTime now();

    // Milliseconds on a steady clock, for what moves with time on the board
    // (the scroll, the pages). A video being rendered drives it, so that the
    // same ride gives the same frames however fast it is rendered.
    static qint64 elapsedMs();
    // Whether something other than the steady clock drives elapsedMs(): the
    // widgets then move only when the driver steps them, not by their timers.
    static bool elapsedIsDriven();

    // Test seams; an empty handler or nullopt restores the real ones.
    static void setSleepHandler(std::function<void(int)> handler);
    static void setFixedNow(std::optional<QDateTime> now);
    static void setElapsedSource(std::function<qint64()> source);
};
