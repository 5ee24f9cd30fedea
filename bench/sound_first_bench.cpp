// The first sound of a run: how long the GUI thread is held by the first
// asynchronous play in a process that has not played anything yet. Each
// measurement runs in a child process of its own, so that the sound system
// is really cold every time; this program itself never starts it.
#include <benchmark/benchmark.h>

#include "sound/mdlSndAPI.h"
#include "support/DemoSounds.h"

#include <QElapsedTimer>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Milliseconds the first PlaySnd held its thread, measured in a fresh
// child; negative when the child failed.
double firstPlayInChild(const QString &path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        close(fds[0]);
        mdlSndAPI player;
        QElapsedTimer timer;
        timer.start();
        player.PlaySnd(path, QStringLiteral("S1"), 0, 0);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const bool opened = player.device().isOpen(player.aliasOf(QStringLiteral("S1")));
        const double result = opened ? ms : -1;
        [[maybe_unused]] const ssize_t n = write(fds[1], &result, sizeof result);
        QThread::msleep(100);
        _exit(0);
    }
    close(fds[1]);
    double ms = -1;
    if (read(fds[0], &ms, sizeof ms) != sizeof ms)
        ms = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return ms;
}

void BM_PlaySndHoldFirstPlay(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const double ms = firstPlayInChild(path);
        if (ms < 0) {
            state.SkipWithError("the first play failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}
[[maybe_unused]] const bool holdFirstPlay
    = registerForDemoSounds("BM_PlaySndHoldFirstPlay", BM_PlaySndHoldFirstPlay, 10);

} // namespace
