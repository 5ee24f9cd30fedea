#include <benchmark/benchmark.h>

#include "board/M_Degit.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <array>

namespace {

// The 32 fare boxes of the board, laid out as the board lays them out.
struct Board
{
    Board()
    {
        window.resize(563, 234);
        for (int i = 0; i < 32; ++i) {
            auto *box = new M_Degit(&window);
            box->setKeta(3);
            box->setDegitSize(1);
            box->setDegitStyle(1);
            box->move(83 + (i % 8) * 58, 44 + (i / 8) * 46);
            boxes[i] = box;
        }
    }

    // New fares in every box; each setting repaints the box's image.
    void setFares(int round)
    {
        for (int i = 0; i < 32; ++i)
            boxes[i]->setValue(QVariant::fromValue<qint16>(qint16(150 + 10 * ((i + round) % 60))));
    }

    QWidget window;
    std::array<M_Degit *, 32> boxes {};
};

void BM_RepaintAllFareBoxes(benchmark::State &state)
{
    Board board;
    int round = 0;
    for (auto _ : state) {
        board.setFares(++round);
        benchmark::DoNotOptimize(board.boxes[0]->image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_RepaintAllFareBoxes)->Unit(benchmark::kMicrosecond);

// The same, and then the boxes copied out to the window's surface as the
// paint events do.
void BM_RepaintAndShowAllFareBoxes(benchmark::State &state)
{
    Board board;
    QImage surface(board.window.size(), QImage::Format_RGB32);
    int round = 0;
    for (auto _ : state) {
        board.setFares(++round);
        for (M_Degit *box : board.boxes)
            box->render(&surface, box->pos(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_RepaintAndShowAllFareBoxes)->Unit(benchmark::kMicrosecond);

// The lamp test lights every segment of every box.
void BM_LampTestAllFareBoxes(benchmark::State &state)
{
    Board board;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        for (M_Degit *box : board.boxes)
            box->ResetDegit(on);
        benchmark::DoNotOptimize(board.boxes[0]->image().constBits());
    }
}
BENCHMARK(BM_LampTestAllFareBoxes)->Unit(benchmark::kMicrosecond);

} // namespace
