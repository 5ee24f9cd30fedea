#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

#include "sound/mdlSndAPI.h"
#include "support/DemoSounds.h"

namespace {

// A 100 ms mono wave file, about the length of a key click.
QByteArray clickWav()
{
    const int rate = 22050;
    const int samples = rate / 10;
    auto le = [](QByteArray &out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        le(data, quint16(qint16(8000 * std::exp(-i / 400.0) * std::sin(i * 0.5))), 2);
    QByteArray out("RIFF");
    le(out, quint32(36 + data.size()), 4);
    out.append("WAVEfmt ");
    for (const auto &[value, bytes] : {std::pair {16u, 4}, {1u, 2}, {1u, 2}, {quint32(rate), 4},
             {quint32(rate * 2), 4}, {2u, 2}, {16u, 2}})
        le(out, value, bytes);
    out.append("data");
    le(out, quint32(data.size()), 4);
    return out + data;
}

// What every key of the keypad does: the click starts on "S1", cutting off
// the previous one, and the call returns while it plays.
void BM_PlaySndAsyncShortWav(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("click.wav"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(clickWav()) <= 0) {
        state.SkipWithError("cannot write the click");
        return;
    }
    file.close();

    mdlSndAPI player;
    const QString channel = QStringLiteral("S1");
    player.PlaySnd(path, channel, 0, 0); // starts GStreamer and finds the output once
    for (auto _ : state)
        player.PlaySnd(path, channel, 0, 0);
    if (!player.device().isOpen(player.aliasOf(channel)))
        state.SkipWithError("the click did not open");
    player.CloseAllSnd();
}
BENCHMARK(BM_PlaySndAsyncShortWav)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// How long the GUI thread is held by an asynchronous play of each kind of
// the demo's sounds, once the sound system has played something: a key
// press every 150 ms, each cutting off the one before it.
void BM_PlaySndHoldLaterPlays(benchmark::State &state, const QString &path)
{
    mdlSndAPI player;
    const QString channel = QStringLiteral("S2");
    player.PlaySnd(path, channel, 0, 0);
    QThread::msleep(300);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        player.PlaySnd(path, channel, 0, 0);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QThread::msleep(150);
    }
    player.CloseAllSnd();
}
[[maybe_unused]] const bool holdLaterPlays
    = registerForDemoSounds("BM_PlaySndHoldLaterPlays", BM_PlaySndHoldLaterPlays, 20);

// From PlaySnd to the sound playing, on later plays: what the user hears of
// the open and, for MIDI, of the synthesiser.
void BM_PlaySndUntilPlaying(benchmark::State &state, const QString &path)
{
    mdlSndAPI player;
    const QString channel = QStringLiteral("S2");
    const QString alias = player.aliasOf(channel);
    player.PlaySnd(path, channel, 0, 0);
    QThread::msleep(300);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        player.PlaySnd(path, channel, 0, 0);
        const bool playing = player.device().isPlaying(alias);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!playing) {
            state.SkipWithError("the sound did not play");
            break;
        }
        QThread::msleep(150);
    }
    player.CloseAllSnd();
}
[[maybe_unused]] const bool untilPlaying
    = registerForDemoSounds("BM_PlaySndUntilPlaying", BM_PlaySndUntilPlaying, 20);

} // namespace
