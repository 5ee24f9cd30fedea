#include <benchmark/benchmark.h>

#include "board/BoardView.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "platform/Fonts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

    // Makes `change` and runs events until the widget has painted again.
    template <typename Change> void waitForPaintAfter(Change change)
    {
        const int before = count;
        change();
        while (count == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A board on a route, its long stop name scrolling on a clock of our own.
struct Scene
{
    Scene()
    {
        Fonts::installSubstitutions();
        board.setPicture(board.imgRes(0));
        for (int i = 1; i <= 32; ++i)
            board.Degit(i)->setValue(QVariant::fromValue<qint16>(qint16(150 + 10 * i)));
        ChimeiCtl_B *chimei = board.ChimeiCtl();
        chimei->setClock([this] { return clock; });
        chimei->setScrollStartWait(0);
        chimei->setSpeed(20);
        board.show();
        chimei->SetChimei(QStringLiteral("県立中央病院前"));
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // One display frame of the scroll: three or four pixels at this speed.
    void step()
    {
        clock += 17;
        board.ChimeiCtl()->advanceScroll();
    }

    qint64 clock = 0;
    Form1 board;
};

// Opens the view on the scene's board at x4, drawing every frame.
void openAt4(BoardView &view, Scene &scene)
{
    view.setFrameInterval(1);
    view.open();
    view.setFactor(4);
    scene.settle();
}

// The board's own frame of the scroll, without the view: the baseline.
void BM_BoardScrollFrame(benchmark::State &state)
{
    Scene scene;
    PaintCounter paints(scene.board.ChimeiCtl());
    for (auto _ : state)
        paints.waitForPaintAfter([&] { scene.step(); });
}
BENCHMARK(BM_BoardScrollFrame)->Unit(benchmark::kMicrosecond);

// One frame of the view at x4 during a scroll: the board repaints the
// column, the view takes that part again and paints it four times as
// large. The CPU time is the work; the wall time also waits for the frame.
void BM_ViewFrameAt4DuringScroll(benchmark::State &state)
{
    Scene scene;
    BoardView view(&scene.board);
    openAt4(view, scene);
    PaintCounter paints(&view);
    for (auto _ : state)
        paints.waitForPaintAfter([&] { scene.step(); });
}
BENCHMARK(BM_ViewFrameAt4DuringScroll)->Unit(benchmark::kMicrosecond);

// The worst frame at x4: the whole board changes at once (a backlight
// switch), so the view takes and paints everything.
void BM_ViewWholeBoardAt4(benchmark::State &state)
{
    Scene scene;
    BoardView view(&scene.board);
    openAt4(view, scene);
    PaintCounter paints(&view);
    QImage panels[2] = {scene.board.imgRes(0), scene.board.imgRes(0).copy()};
    panels[1].fill(QColor(20, 80, 20));
    int n = 0;
    for (auto _ : state)
        paints.waitForPaintAfter([&] { scene.board.setPicture(panels[++n % 2]); });
}
BENCHMARK(BM_ViewWholeBoardAt4)->Unit(benchmark::kMicrosecond);

// What taking the whole board again at every frame would cost, against
// the column alone: why the view takes only what was repainted.
void BM_TakeBoardPicture(benchmark::State &state)
{
    Scene scene;
    QImage picture(scene.board.size(), QImage::Format_RGB32);
    const bool whole = state.range(0) == 1;
    const QRegion part
        = whole ? QRegion(scene.board.rect()) : QRegion(scene.board.ChimeiCtl()->geometry());
    for (auto _ : state) {
        scene.board.render(&picture, part.boundingRect().topLeft(), part);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(whole ? "whole board" : "stop-name column");
}
BENCHMARK(BM_TakeBoardPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
