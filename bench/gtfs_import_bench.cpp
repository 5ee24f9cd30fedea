// Opening a feed of 100 000 stop times in the import dialog, from the
// click to the filled route list: the feed is read on its own thread, and
// the GUI thread must never be held longer than a frame meanwhile. The
// longest time the GUI thread was held is reported as gui_held_ms (wall)
// and gui_held_cpu_ms (its own CPU time), the total as the benchmark's time.

#include <benchmark/benchmark.h>

#include "gtfs/GtfsImportDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <map>

namespace {

qint64 threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr int Routes = 50;
constexpr int StopsPerRoute = 50;
constexpr int TripsPerRoute = 40; // 50 x 40 x 50 = 100 000 stop times

std::map<QString, QByteArray> generatedFeed()
{
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    QByteArray routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    QByteArray trips = "route_id,service_id,trip_id,direction_id,trip_headsign\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    QByteArray translations = "trans_id,lang,translation\n";
    for (int r = 0; r < Routes; ++r) {
        const QByteArray route = "R" + QByteArray::number(r);
        routes += route + ",A," + QByteArray::number(r + 1) + ",霧笛ヶ丘線" + QByteArray::number(r)
            + ",3\n";
        for (int s = 0; s < StopsPerRoute; ++s) {
            const QByteArray stop = QByteArray::number(r * StopsPerRoute + s);
            stops += "S" + stop + ",霧笛ヶ丘" + stop + ",35.0,139.0,Z" + stop + "\n";
            translations += "霧笛ヶ丘" + stop + ",ja-Hrkt,むてきがおか" + stop + "\n";
        }
        for (int t = 0; t < TripsPerRoute; ++t) {
            const QByteArray trip = route + "_" + QByteArray::number(t);
            trips += route + ",平日," + trip + "," + QByteArray::number(t % 2) + ",霧笛ヶ丘行き\n";
            // Every fourth trip takes its second and third stops the other
            // way round, so that each route has several patterns.
            for (int s = 0; s < StopsPerRoute; ++s) {
                const int step = t % 4 == 3 && (s == 1 || s == 2) ? 3 - s : s;
                const int position = t % 2 ? StopsPerRoute - 1 - step : step;
                times += trip + ",07:00:00,07:00:00,S"
                    + QByteArray::number(r * StopsPerRoute + position) + ","
                    + QByteArray::number(s + 1) + "\n";
            }
        }
    }
    return {
        {QStringLiteral("agency.txt"), "agency_id,agency_name\nA,霧笛交通\n"},
        {QStringLiteral("stops.txt"), stops},
        {QStringLiteral("routes.txt"), routes},
        {QStringLiteral("trips.txt"), trips},
        {QStringLiteral("stop_times.txt"), times},
        {QStringLiteral("fare_attributes.txt"), "fare_id,price,currency_type\nF,210,JPY\n"},
        {QStringLiteral("translations.txt"), translations},
    };
}

void BM_GtfsOpenFeedToRouteList(benchmark::State &state)
{
    QTemporaryDir dir;
    qint64 stopTimes = 0;
    for (const auto &[name, bytes] : generatedFeed()) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the feed");
            return;
        }
        if (name == QLatin1String("stop_times.txt"))
            stopTimes = bytes.count('\n') - 1;
    }
    GtfsImportDialog::Context context;
    context.fareFolder = [&dir] { return dir.path(); };
    context.tapeFolder = [&dir] { return dir.path(); };
    context.boxCount = [] { return 32; };
    GtfsImportDialog dialog(context);
    dialog.show();
    QCoreApplication::processEvents();

    // Each turn of the loop below handles what is pending and returns: the
    // longest turn is the longest time the GUI thread was held, in wall
    // time and in the thread's own CPU time (which the load of other
    // programs on the machine does not lengthen).
    double worstHeld = 0;
    double worstHeldCpu = 0;
    auto turn = [&] {
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNanoseconds();
        QCoreApplication::processEvents();
        worstHeld = std::max(worstHeld, wall.nsecsElapsed() / 1e6);
        worstHeldCpu = std::max(worstHeldCpu, (threadCpuNanoseconds() - cpu) / 1e6);
        QThread::usleep(200);
    };
    for (auto _ : state) {
        dialog.openFeed(dir.path());
        while (dialog.isReading() || dialog.routes->topLevelItemCount() == 0)
            turn();
        // The paint of the filled list comes after the last handler.
        for (int i = 0; i < 5; ++i)
            turn();
        if (dialog.routes->topLevelItemCount() != Routes) {
            state.SkipWithError("the route list is not complete");
            return;
        }
    }
    state.counters["gui_held_ms"] = worstHeld;
    state.counters["gui_held_cpu_ms"] = worstHeldCpu;
    state.counters["stop_times"] = static_cast<double>(stopTimes);
}
BENCHMARK(BM_GtfsOpenFeedToRouteList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
