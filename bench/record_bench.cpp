// Recording: a ten-stop ride rendered at ×2 and 30 frames a second, WebM
// and MP4, quiet and with every core taken by a busy process, as a multiple
// of real time, the CPU seconds per second of video against the same
// encode with one encoder thread, and the peak memory; and, while the live program
// records, a data-forward press to the fares on screen and the frames the
// recording drops.
#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "faredata/DataIo.h"
#include "panel/frmCtl.h"
#include "platform/AppInfo.h"
#include "platform/SystemClock.h"
#include "record/LiveRecorder.h"
#include "record/MediaEncoder.h"
#include "record/RecordModule.h"
#include "ride/RideRenderer.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The demo's settings, made by the settings tool as ./run.sh makes them.
QString demoSettings(const QTemporaryDir &dir)
{
    // The file carries the executable's base name because the live benchmarks pass on only its
    // folder, not this path.
    const QString out = dir.filePath(AppInfo::executableBaseName() + QStringLiteral(".in4"));
    QProcess tool;
    tool.start(QStringLiteral(KIREVO_IN4_TOOL),
        {QStringLiteral("make"), QStringLiteral(KIREVO_SOURCE_DIR "/demo/KirevoVoz4.in4.txt"),
            out});
    tool.waitForFinished(60000);
    return tool.exitCode() == 0 ? out : QString();
}

// Linux gives ru_maxrss in KiB, so 512000 becomes 500 MiB. It is the highest value since the
// process began and never falls, so whatever ran earlier in the process counts too.
double peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// As many busy processes as there are cores, for as long as it lives.
class CoresTaken
{
public:
    explicit CoresTaken(bool on)
    {
        if (!on)
            return;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~CoresTaken()
    {
        for (pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    CoresTaken(const CoresTaken &) = delete;
    CoresTaken &operator=(const CoresTaken &) = delete;

private:
    std::vector<pid_t> m_pids;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The module's encoder with the video encoder's threads set.
class ThreadsSet : public MediaEncoder
{
public:
    explicit ThreadsSet(int threads)
        : m_inner(RecordModule::makeEncoder())
        , m_threads(threads)
    {
    }
    bool start(const Settings &settings, QString *reason) override
    {
        Settings s = settings;
        s.threads = m_threads;
        return m_inner->start(s, reason);
    }
    bool addFrame(const QImage &frame, qint64 index) override
    {
        return m_inner->addFrame(frame, index);
    }
    bool addAudio(std::span<const qint16> samples) override { return m_inner->addAudio(samples); }
    bool finish(QString *reason) override { return m_inner->finish(reason); }
    qint64 droppedFrames() const override { return m_inner->droppedFrames(); }
    QString failure() override { return m_inner->failure(); }

private:
    std::unique_ptr<MediaEncoder> m_inner;
    int m_threads;
};

struct RideFigures
{
    bool ok = false;
    std::string error;
    double videoSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
};

// Renders the ride; threads 0 is the encoder's own choice.
RideFigures renderRide(const QString &settings, const QTemporaryDir &dir,
    MediaEncoder::Container container, int threads)
{
    RideRenderer::Options o;
    o.settingsPath = settings;
    o.route = QStringLiteral("1");
    o.startStop = 5; // stops 5 to 14 of the demo route
    o.scale = 2;
    o.fps = 30;
    o.container = container;
    o.outputPath = dir.filePath(
        container == MediaEncoder::Container::WebM ? QStringLiteral("ride.webm") : QStringLiteral("ride.mp4"));
    if (threads > 0)
        o.encoderFactory = [threads] { return std::make_unique<ThreadsSet>(threads); };
    QList<RideScript::Action> plan {{RideScript::Kind::Wait, 5000, 0, 0}};
    for (int i = 0; i < 9; ++i) {
        plan.append({RideScript::Kind::Forward, 0, 0, 0});
        plan.append({RideScript::Kind::Wait, 5000, 0, 0});
    }
    o.script = plan;
    RideFigures f;
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const RideRenderer::Outcome out = RideRenderer::render(o);
    f.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    f.cpuSeconds = cpuSeconds() - cpu;
    f.ok = out.ok;
    f.error = out.message.toStdString();
    f.videoSeconds = double(out.durationMs) / 1000.0;
    return f;
}

// Arguments: the container (0 WebM, 1 MP4, 2 MP4 for video sites) and
// whether every core is taken.
void BM_RenderTenStopRide(benchmark::State &state)
{
    const auto container = MediaEncoder::Container(state.range(0));
    const bool loaded = state.range(1) != 0;
    if (!RecordModule::canEncode(container)) {
        state.SkipWithError("no encoder for this container here");
        return;
    }
    QTemporaryDir dir;
    const QString settings = demoSettings(dir);
    if (settings.isEmpty()) {
        state.SkipWithError("cannot make the demo settings");
        return;
    }
    RideFigures chosen, single;
    for (auto _ : state) {
        const CoresTaken load(loaded);
        chosen = renderRide(settings, dir, container, 0);
        single = renderRide(settings, dir, container, 1);
        if (!chosen.ok || !single.ok) {
            state.SkipWithError((chosen.ok ? single : chosen).error.c_str());
            return;
        }
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["video_s"] = chosen.videoSeconds;
    state.counters["x_realtime"] = chosen.videoSeconds / chosen.wallSeconds;
    state.counters["cpu_per_video_s"] = chosen.cpuSeconds / chosen.videoSeconds;
    state.counters["one_thread_x_realtime"] = single.videoSeconds / single.wallSeconds;
    state.counters["one_thread_cpu_per_video_s"] = single.cpuSeconds / single.videoSeconds;
    state.counters["cpu_vs_one_thread"] = chosen.cpuSeconds / single.cpuSeconds;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_RenderTenStopRide)
    ->ArgNames({"container", "loaded"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The live program on the demo route with its sounds, recording.
struct LiveDemo
{
    // Members are destroyed in reverse order, so both folders outlive the program that reads from
    // one and records into the other.
    QTemporaryDir dir;
    QTemporaryDir videos;
    std::unique_ptr<KirevoApp> app;

    bool start()
    {
        if (demoSettings(dir).isEmpty())
            return false;
        // The override comes before the program is made, so that its construction and start-up
        // already see the demo folder.
        SettingsLocation::setFolderOverride(dir.path());
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        frmCtl &panel = app->panel();
        // Sleeps that go through SystemClock during the three key presses do nothing; the empty
        // handler set below removes this one before recording starts.
        SystemClock::setSleepHandler([](int) {});
        for (QPushButton *key :
            {panel.CommandButton1[10], panel.CommandButton1[1], panel.Command1[1]})
            key->click();
        SystemClock::setSleepHandler({});
        app->recorder().setFolder(videos.path());
        QString reason;
        return app->recorder().start(&reason);
    }
    ~LiveDemo()
    {
        // The program is still null when the settings could not be made. A running recording is
        // stopped here, while the program and the video folder still exist.
        if (app && app->recorder().isRecording())
            app->recorder().stop(nullptr);
        SettingsLocation::setFolderOverride(QString());
    }
};

void BM_LiveRecordingForwardPress(benchmark::State &state)
{
    LiveDemo demo;
    if (!demo.start()) {
        state.SkipWithError("cannot start the live recording");
        return;
    }
    frmCtl &panel = demo.app->panel();
    Form1 &board = demo.app->board();
    // This indexes the pair of Command2 buttons and flips between 1 and 0 at the ends of the
    // route, so all 30 presses have a stop to move to.
    int direction = 1;
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        panel.Command2[direction]->click();
        // The fares on screen: the board's repaint done.
        board.repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // The library wants seconds, so a press of 12 ms is handed over as 0.012. Setting the time
        // by hand also keeps the 200 ms of event handling below out of the result.
        state.SetIterationTime(ms / 1000.0);
        worstMs = std::max(worstMs, ms);
        // At an end of the route the presses turn back.
        if (demo.app->dataIo().CurStopIndex == 0
            || demo.app->dataIo().CurStopIndex + 1 >= demo.app->dataIo().StopCount)
            direction = 1 - direction;
        // The recording runs between presses, as it does between a driver's.
        QElapsedTimer between;
        between.start();
        while (between.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["worst_ms"] = worstMs;
    // One frame at 60 Hz lasts about 16.7 ms, reported as a yardstick for worst_ms.
    state.counters["frame_60Hz_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_LiveRecordingForwardPress)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// Sixty seconds of live recording, quiet and with every core taken: the
// frames dropped and the frames repeated, with the longest time a start or
// a stop held the GUI thread.
void BM_LiveRecordingDroppedFrames(benchmark::State &state)
{
    const bool loaded = state.range(0) != 0;
    for (auto _ : state) {
        const CoresTaken load(loaded);
        QElapsedTimer hold;
        hold.start();
        LiveDemo demo;
        if (!demo.start()) {
            state.SkipWithError("cannot start the live recording");
            return;
        }
        frmCtl &panel = demo.app->panel();
        QElapsedTimer t;
        t.start();
        qint64 nextPress = 500;
        while (t.elapsed() < 60000) {
            if (t.elapsed() >= nextPress) {
                panel.Command2[1]->click();
                nextPress += 1000;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        LiveRecorder &rec = demo.app->recorder();
        QString reason;
        hold.restart();
        rec.stop(&reason);
        const double stopMs = double(hold.nsecsElapsed()) / 1e6;
        state.counters["frames"] = double(rec.framesWritten());
        state.counters["dropped"] = double(rec.droppedFrames());
        state.counters["late_repeated"] = double(rec.heldFrames());
        state.counters["stop_hold_ms"] = stopMs;
    }
}
BENCHMARK(BM_LiveRecordingDroppedFrames)
    ->ArgName("loaded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Starting and stopping a live recording, the first start in the process
// included: the longest each held the GUI thread, against one 60 Hz frame.
void BM_LiveRecordingStartStopHold(benchmark::State &state)
{
    const bool loaded = state.range(0) != 0;
    QTemporaryDir dir, videos;
    if (demoSettings(dir).isEmpty()) {
        state.SkipWithError("cannot make the demo settings");
        return;
    }
    SettingsLocation::setFolderOverride(dir.path());
    auto app = std::make_unique<KirevoApp>();
    app->setExitHandler([] {});
    app->start();
    LiveRecorder &rec = app->recorder();
    rec.setFolder(videos.path());
    const CoresTaken load(loaded);
    double firstStartMs = -1, worstStartMs = 0, worstStopMs = 0;
    for (auto _ : state) {
        QString reason;
        QElapsedTimer hold;
        hold.start();
        if (!rec.start(&reason)) {
            state.SkipWithError(reason.toStdString().c_str());
            break;
        }
        const double startMs = double(hold.nsecsElapsed()) / 1e6;
        if (firstStartMs < 0)
            firstStartMs = startMs;
        else
            worstStartMs = std::max(worstStartMs, startMs);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        hold.restart();
        rec.stop(&reason);
        worstStopMs = std::max(worstStopMs, double(hold.nsecsElapsed()) / 1e6);
        QFile::remove(rec.path());
    }
    app.reset();
    SettingsLocation::setFolderOverride(QString());
    state.counters["first_start_ms"] = firstStartMs;
    state.counters["worst_later_start_ms"] = worstStartMs;
    state.counters["worst_stop_ms"] = worstStopMs;
    state.counters["frame_60Hz_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_LiveRecordingStartStopHold)
    ->ArgName("loaded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

double rssMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE))
            / (1024.0 * 1024.0)
                             : 0;
}

// Many short recordings one after the other, as a user makes them: the
// record key, an announcement, under half a second recorded, the record key
// again, and the file finished before the next. The memory they leave
// behind, after the first ten have loaded what a recording loads once.
void BM_LiveRecordingStartStopMemory(benchmark::State &state)
{
    LiveDemo demo;
    if (!demo.start()) {
        state.SkipWithError("cannot start the live recording");
        return;
    }
    KirevoApp &app = *demo.app;
    LiveRecorder &rec = app.recorder();
    frmCtl &panel = app.panel();
    const auto runFor = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const auto cycle = [&] {
        if (!rec.isRecording() && !app.toggleRecording().isEmpty())
            return false;
        panel.cmdTapeNext->click();
        runFor(400);
        if (!app.toggleRecording().isEmpty())
            return false;
        rec.waitUntilFinished();
        // The notices and the recording's mark go at the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runFor(20);
        const bool kept = QFile::remove(rec.path());
        return kept;
    };
    for (int i = 0; i < 10; ++i) {
        if (!cycle()) {
            state.SkipWithError("a recording failed");
            return;
        }
    }
    const double before = rssMiB();
    int cycles = 0;
    for (auto _ : state) {
        if (!cycle()) {
            state.SkipWithError("a recording failed");
            return;
        }
        ++cycles;
    }
    const double after = rssMiB();
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["KiB_per_recording"] = (after - before) * 1024.0 / std::max(1, cycles);
}
BENCHMARK(BM_LiveRecordingStartStopMemory)->Unit(benchmark::kMillisecond)->Iterations(150);

} // namespace
