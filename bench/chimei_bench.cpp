#include <benchmark/benchmark.h>

#include "board/ChimeiCtl_B.h"

namespace {

const QString SevenCharacters = QStringLiteral("県立中央病院前");

void BM_SetChimeiSevenCharacters(benchmark::State &state)
{
    ChimeiCtl_B chimei;
    qint64 clock = 0;
    chimei.setClock([&clock] { return clock; });
    for (auto _ : state) {
        chimei.SetChimei(SevenCharacters);
        benchmark::DoNotOptimize(chimei.canvasImage().constBits());
    }
}
BENCHMARK(BM_SetChimeiSevenCharacters);

// One second of a long name rising through the column at 60 frames a
// second: each frame runs the passes due and paints the column. The time of
// one iteration over one second is the share of a core the scroll takes.
void BM_OneSecondOfScrollingAt60Fps(benchmark::State &state)
{
    ChimeiCtl_B chimei;
    qint64 clock = 0;
    chimei.setClock([&clock] { return clock; });
    chimei.setScrollStartWait(0);
    chimei.SetChimei(SevenCharacters);
    QImage frame(chimei.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            clock += 1000 / 60 + (f % 3 == 0 ? 1 : 0);
            chimei.advanceScroll();
            chimei.render(&frame);
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_OneSecondOfScrollingAt60Fps)->Unit(benchmark::kMillisecond);

} // namespace
