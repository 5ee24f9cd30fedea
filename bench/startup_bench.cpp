// Start-up to the control panel's first picture, in one process so that it
// repeats: the program's three windows against a bare Qt program that shows
// three windows of the same kinds and sizes.
#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "panel/frmCtl.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <memory>

namespace {

// Notes the first picture of a window.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) { window->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Runs events until the panel has painted, within a limit, and ends the
// iteration's time there; a panel that never paints skips the benchmark.
bool timeUntilPainted(benchmark::State &state, const QElapsedTimer &timer, const FirstPaint &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    if (!watch.painted)
        state.SkipWithError("the panel never painted");
    return watch.painted;
}

// Both start-ups are measured alike so that their figures compare: twenty
// start-ups a measurement, five measurements.
void startUpRuns(benchmark::internal::Benchmark *bench)
{
    bench->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void BM_StartUpToPanelShown(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        // The panel is made during start-up; its first picture ends the count.
        FirstPaint watch(&app->panel());
        app->start();
        if (!timeUntilPainted(state, timer, watch))
            return;
        app.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StartUpToPanelShown)->Apply(startUpRuns);

void BM_BareQtThreeWindowsShown(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto board = std::make_unique<QWidget>();
        board->setWindowFlag(Qt::FramelessWindowHint);
        board->setFixedSize(563, 234);
        // The hidden dialog belongs to the board, as the options dialog does.
        auto *options = new QDialog(board.get());
        options->resize(480, 360);
        auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool);
        panel->setFixedSize(frmCtl::InitialWidth, frmCtl::PanelHeight);
        FirstPaint watch(panel.get());
        panel->show();
        board->move(0, 0);
        board->show();
        if (!timeUntilPainted(state, timer, watch))
            return;
        panel.reset();
        board.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareQtThreeWindowsShown)->Apply(startUpRuns);

} // namespace
