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
    static QDate today();
    static QDateTime now();

    // Test seams; an empty handler or nullopt restores the real ones.
    static void setSleepHandler(std::function<void(int)> handler);
    static void setFixedNow(std::optional<QDateTime> now);
};
