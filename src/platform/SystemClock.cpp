/*
 * Each pause or query first looks in one shared set of replacements and falls back to the real
 * sleep, event loop or clock when its own entry is empty. The setters change that set, so a
 * replacement counts from the next call on. Date and elapsed time are replaced separately: a fixed
 * date does not stop elapsedMs().
 */
#include "platform/SystemClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

struct Seams
{
    std::function<void(int)> sleep;
    std::optional<QDateTime> now;
    std::function<qint64()> elapsed;
};

Seams &seams()
{
    static Seams s;
    return s;
}

} // namespace

void SystemClock::Sleep(int milliseconds)
{
    if (seams().sleep) {
        // The handler gets zero and negative values too, as the range check comes after it.
        seams().sleep(milliseconds);
        return;
    }
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SystemClock::SleepRunningEvents(int milliseconds)
{
    if (seams().sleep) {
        seams().sleep(milliseconds);
        return;
    }
    if (milliseconds <= 0)
        return;
    // Ends early only when the application quits, which ends every loop.
    QEventLoop loop;
    // The timer can fire only once exec() runs the loop, so even a 1 ms pause cannot lose its
    // quit().
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QDate SystemClock::today()
{
    return now().date();
}

QDateTime SystemClock::now()
{
    return seams().now ? *seams().now : QDateTime::currentDateTime();
}

void SystemClock::setSleepHandler(std::function<void(int)> handler)
{
    seams().sleep = std::move(handler);
}

void SystemClock::setFixedNow(std::optional<QDateTime> now)
{
    seams().now = std::move(now);
}

qint64 SystemClock::elapsedMs()
{
    if (seams().elapsed)
        return seams().elapsed();
    // Counting starts at the first call that finds no source: that call gives about 0, one 250 ms
    // later about 250. A source set in between does not pause it.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

bool SystemClock::elapsedIsDriven()
{
    return bool(seams().elapsed);
}

void SystemClock::setElapsedSource(std::function<qint64()> source)
{
    seams().elapsed = std::move(source);
}
