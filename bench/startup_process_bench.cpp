// Start-up from outside: the built program and a bare Qt program of the
// same three windows (in two builds, see bare/main.cpp), each started as a
// process of its own in a fresh folder with no settings file. Two figures each: the time from exec
// until the GUI thread has finished its start-up (its last burst of work before it goes idle, which
// ends with the panel's first picture), and the resident memory three seconds after exec.
//
// The end of start-up is read from the kernel's own account of the main
// thread's CPU time (/proc/PID/task/PID/schedstat, in nanoseconds): a Qt
// program that has painted its windows waits in its event loop, so its
// main thread stops using CPU. Nothing in the programs has to report it.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// Sampling period, the CPU time within one period that counts as busy, and
// how long the thread must stay below it for start-up to be over.
constexpr auto kSample = std::chrono::microseconds(250);
constexpr qint64 kBusyNs = 100'000;
constexpr qint64 kQuietNs = 500'000'000;
constexpr qint64 kLimitNs = 10'000'000'000;
constexpr qint64 kRssAtNs = 3'000'000'000;

std::optional<qint64> mainThreadCpuNs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 ns = file.readLine().split(' ').value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(ns) : std::nullopt;
}

std::optional<double> residentMb(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            const double kb = line.mid(6).trimmed().split(' ').value(0).toDouble(&ok);
            return ok ? std::optional<double>(kb / 1024.0) : std::nullopt;
        }
    }
    return std::nullopt;
}

struct StartUp
{
    double shownMs = 0;
    double rssMb = 0;
};

// Runs one program from a copy in a new folder, so that it finds no
// settings file beside it, and stops it once it has been measured.
std::optional<StartUp> measure(const QString &program, QString *error)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    if (!folder.isValid() || !QFile::copy(program, copy)) {
        *error = QStringLiteral("could not copy ") + program;
        return std::nullopt;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen unless the caller names a platform, such as xcb under an X
    // server, which is how a user starts the program.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The user's own configuration stays out of the measurement.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    process.start(copy, {});
    if (!process.waitForStarted()) {
        *error = QStringLiteral("could not start ") + program;
        return std::nullopt;
    }
    const qint64 pid = process.processId();
    qint64 lastCpu = 0;
    qint64 lastBusy = clock.nsecsElapsed();
    while (clock.nsecsElapsed() - lastBusy < kQuietNs && clock.nsecsElapsed() < kLimitNs) {
        std::this_thread::sleep_for(kSample);
        const qint64 now = clock.nsecsElapsed();
        const std::optional<qint64> cpu = mainThreadCpuNs(pid);
        if (!cpu)
            break;
        if (*cpu - lastCpu > kBusyNs)
            lastBusy = now;
        lastCpu = *cpu;
    }
    StartUp result;
    result.shownMs = double(lastBusy) / 1e6;
    while (clock.nsecsElapsed() < kRssAtNs && process.state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::optional<double> rss = residentMb(pid);
    const bool ran = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    if (!ran || !rss || clock.nsecsElapsed() - lastBusy >= kLimitNs) {
        *error = program + QStringLiteral(" ended or never settled");
        return std::nullopt;
    }
    result.rssMb = *rss;
    return result;
}

void BM_StartUpProcessAgainstBareQt(benchmark::State &state)
{
    // Ours, the bare program of numbers, and the bare program that shows the
    // same Japanese captions in the same face as ours.
    const QString programs[3] = {QStringLiteral(KIREVO_PROGRAM),
        QStringLiteral(KIREVO_BARE_PROGRAM), QStringLiteral(KIREVO_BARE_CAPTIONS_PROGRAM)};
    double shown[3] = {}, rss[3] = {};
    int first = 0;
    for (auto _ : state) {
        StartUp runs[3];
        // Rotate the order so that no program always finds another's pages
        // freshly in the cache.
        for (int k = 0; k < 3; ++k) {
            const int which = (first + k) % 3;
            QString error;
            const std::optional<StartUp> run = measure(programs[which], &error);
            if (!run) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            runs[which] = *run;
        }
        first = (first + 1) % 3;
        for (int k = 0; k < 3; ++k) {
            shown[k] += runs[k].shownMs;
            rss[k] += runs[k].rssMb;
        }
        state.SetIterationTime(runs[0].shownMs / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["ours_shown_ms"] = shown[0] / n;
    state.counters["bare_shown_ms"] = shown[1] / n;
    state.counters["shown_ratio"] = shown[0] / shown[1];
    state.counters["ours_rss_mb"] = rss[0] / n;
    state.counters["bare_rss_mb"] = rss[1] / n;
    state.counters["rss_ratio"] = rss[0] / rss[1];
    state.counters["captions_shown_ms"] = shown[2] / n;
    state.counters["captions_shown_ratio"] = shown[0] / shown[2];
    state.counters["captions_rss_mb"] = rss[2] / n;
    state.counters["captions_rss_ratio"] = rss[0] / rss[2];
}
BENCHMARK(BM_StartUpProcessAgainstBareQt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->Repetitions(2);

} // namespace
