// The cost of the ticket preview of one board refresh: the library call on
// the demo plug-in into a preview-sized picture, as the panel makes it.
#include <benchmark/benchmark.h>

#include "ticket/mdlSeiriken.h"

#include <QImage>

namespace {

const QString DemoPlugin = QStringLiteral(KIREVO_SOURCE_DIR "/demo/plugins/sakurano.4SP");

void BM_DrawDemoTicket(benchmark::State &state)
{
    mdlSeiriken library;
    QImage preview(232, 120, QImage::Format_RGB32);
    qint16 stop = 1;
    for (auto _ : state) {
        preview.fill(Qt::white);
        library.Kirevo_DrawSeiriken(DemoPlugin, preview, QStringLiteral("緑ヶ丘三丁目"),
            QStringLiteral("05-01-2024"), QStringLiteral("08:15:00"), 12, stop, stop, 0);
        stop = qint16(stop % 40 + 1);
    }
    if (library.fileReads() != 1)
        state.SkipWithError("the plug-in was read more than once");
}
BENCHMARK(BM_DrawDemoTicket)->Unit(benchmark::kMicrosecond);

// The first drawing after a plug-in file changed: reading and checking it.
void BM_ReadDemoPlugin(benchmark::State &state)
{
    for (auto _ : state) {
        TicketPlugin::ReadResult read = TicketPlugin::load(DemoPlugin);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadDemoPlugin)->Unit(benchmark::kMicrosecond);

} // namespace
