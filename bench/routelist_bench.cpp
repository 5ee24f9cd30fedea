// Listing a folder of 1 000 fare data files in the route list: the reading
// alone, and the window from the press that opens it to the last row, with
// the longest time the GUI thread went without handling its events.

#include <benchmark/benchmark.h>

#include "faredata/FareFile.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteListWindow.h"
#include "faredata/RouteListing.h"
#include "faredata/RouteName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int FileCount = 1000;

// A folder of 1 000 routes of 20 to 60 stops; every third has a name and
// every other an announcement file, as a busy operator's folder might.
class RouteFolder
{
public:
    RouteFolder()
    {
        // The window keeps its place in the user's configuration: not ours here.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (int route = 1; route <= FileCount; ++route) {
            std::vector<FareRecord> records(size_t(20 + route % 41));
            for (size_t n = 0; n < records.size(); ++n) {
                records[n].name = QStringLiteral("中央通り%1丁目").arg(n + 1);
                records[n].ticketNo = qint16(n + 1);
                for (size_t k = 0; k <= n && k < records[n].fares.size(); ++k)
                    records[n].fares[k] = qint16(180 + 10 * (n - k));
            }
            const QString path = fare.filePath(QStringLiteral("%1.hy3").arg(route));
            write(path, FareFile::write(records).bytes);
            if (route % 3 == 0)
                RouteName::write(path, QStringLiteral("中央循環 %1").arg(route));
            if (route % 2 == 0)
                write(tape.filePath(QStringLiteral("%1tp.csv").arg(route)), "1,1,x\r\n");
        }
    }

    RouteListing::Folders folders() const { return {fare.path(), tape.path()}; }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QTemporaryDir config;
    QTemporaryDir fare;
    QTemporaryDir tape;
};

RouteFolder &folder()
{
    static RouteFolder made;
    return made;
}

// The reading alone, on the calling thread.
void BM_ScanFolderOf1000Routes(benchmark::State &state)
{
    const RouteListing::Folders folders = folder().folders();
    for (auto _ : state) {
        qsizetype listed = 0;
        RouteListing::scan(
            folders, [] { return false; },
            [&](QList<RouteListing::Entry> &&batch) { listed += batch.size(); });
        if (listed != FileCount)
            state.SkipWithError("not every file was listed");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_ScanFolderOf1000Routes)->Unit(benchmark::kMillisecond);

// The window shown, from opening it to its 1 000th row, with the event loop
// running as in the program. A timer that fires as often as it can measures
// the longest gap in the GUI thread's handling of events.
void BM_RouteListWindowOf1000Routes(benchmark::State &state)
{
    const RouteListing::Folders folders = folder().folders();
    double longestHoldMs = 0;
    for (auto _ : state) {
        auto window = std::make_unique<RouteListWindow>([folders] { return folders; });
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        QElapsedTimer total;
        total.start();
        sinceTick.start();
        ticker.start();
        window->open();
        while (window->scanner().isScanning() || window->model().rowCount() < FileCount) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (total.elapsed() > 10000) {
                state.SkipWithError("the list took over ten seconds");
                break;
            }
        }
        // The frame that shows the last rows.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
        ticker.stop();
        longestHoldMs = std::max(longestHoldMs, double(longest) / 1e6);
        window->close();
    }
    state.counters["longest_hold_ms"] = longestHoldMs;
}
BENCHMARK(BM_RouteListWindowOf1000Routes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
