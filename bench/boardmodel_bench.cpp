// The long-route boards: a data-forward press until the fares are painted
// on the board of 150 boxes, and one turn of a page until it is painted;
// the same press with the cash and the IC fare in two rows of every box,
// and one alternation of the two fares in turns until it is painted.
#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "board/BoardModelSettings.h"
#include "board/Form1.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "panel/BoardModelControl.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace {

// IC fares beside the cash fares of the route in force, a few yen under
// them, so that the second row has digits of its own.
void addIcFares(KirevoApp &app)
{
    DataIo &data = app.dataIo();
    std::vector<FareRow> &ic = *data.kinds.of(FareKinds::Kind::Ic);
    ic.clear();
    for (int n = 1; n <= data.StopCount; ++n) {
        FareRow row = data.row(n);
        for (qint16 &fare : row.Fares) {
            if (fare > 0)
                fare = qint16(fare - 3);
        }
        ic.push_back(row);
    }
}

// A route of `stops` stops with a fare for every ticket number it has, at
// stop `stop`, and IC fares beside them when `ic`.
void loadRoute(KirevoApp &app, int stops, int stop = 1, bool ic = false)
{
    std::vector<FareRecord> records(static_cast<std::size_t>(stops));
    for (std::size_t n = 0; n < records.size(); ++n) {
        records[n].name = QStringLiteral("緑ヶ丘%1丁目").arg(n % 10);
        records[n].ticketNo = qint16(n + 1);
        for (std::size_t k = 0; k < records.size(); ++k)
            records[n].fares[k] = qint16(180 + 10 * ((n + k) % 45));
    }
    DataIo &data = app.dataIo();
    data.loadRecords(records);
    data.StopCount = qint16(stops);
    data.StartSection = 1;
    data.CurStopIndex = qint16(stop - 1);
    if (ic)
        addIcFares(app);
    app.panel().Command2[0]->setEnabled(true);
    app.panel().Command2[1]->setEnabled(true);
    app.panel().boardModels().routeSet(QStringLiteral("1"));
    app.panel().DispData(qint16(stop));
}

struct Program
{
    QTemporaryDir config;
    KirevoApp app;

    Program()
    {
        // The user's own choice of board stays out of the figures.
        BoardModelSettings::setFileOverride(config.filePath(QStringLiteral("boardmodel.conf")));
        app.setExitHandler([] {});
        app.start();
    }
    ~Program() { BoardModelSettings::setFileOverride({}); }
};

void BM_DataForwardPainted150(benchmark::State &state)
{
    Program p;
    p.app.panel().boardModels().setModel(BoardModel::Id::Led150);
    loadRoute(p.app, 150);
    Form1 &board = p.app.board();
    QPushButton *forward = p.app.panel().Command2[1];
    for (auto _ : state) {
        forward->click();
        // Until every box is on the screen.
        board.repaint();
        if (p.app.dataIo().CurStopIndex == 149) {
            state.PauseTiming();
            p.app.dataIo().CurStopIndex = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DataForwardPainted150)->Unit(benchmark::kMicrosecond);

void BM_DataForwardPainted150TwoRows(benchmark::State &state)
{
    Program p;
    BoardModelControl &models = p.app.panel().boardModels();
    models.setModel(BoardModel::Id::Led150);
    models.setFareChoice(FareDisplay::Choice::CashIc);
    models.setFareRows(FareDisplay::Rows::Two);
    loadRoute(p.app, 150, 1, true);
    Form1 &board = p.app.board();
    if (!board.showsSecondFare()) {
        state.SkipWithError("the boxes show no second fare");
        return;
    }
    QPushButton *forward = p.app.panel().Command2[1];
    for (auto _ : state) {
        forward->click();
        board.repaint();
        if (p.app.dataIo().CurStopIndex == 149) {
            state.PauseTiming();
            p.app.dataIo().CurStopIndex = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DataForwardPainted150TwoRows)->Unit(benchmark::kMicrosecond);

void BM_FareTurnPainted150(benchmark::State &state)
{
    // The board's clock is the benchmark's, so that each step is one turn.
    qint64 now = 0;
    SystemClock::setElapsedSource([&now] { return now; });
    {
        Program p;
        BoardModelControl &models = p.app.panel().boardModels();
        models.setModel(BoardModel::Id::Led150);
        models.setFareChoice(FareDisplay::Choice::CashIc);
        models.setFareRows(FareDisplay::Rows::Turns);
        // At the last stop, where every box holds a fare.
        loadRoute(p.app, 150, 150, true);
        Form1 &board = p.app.board();
        if (!board.showsSecondFare()) {
            state.SkipWithError("the boxes show no second fare");
        } else {
            for (auto _ : state) {
                now += FareDisplay::TurnMs;
                const bool before = board.secondFareInFront();
                board.advanceFareTurn();
                board.repaint();
                if (board.secondFareInFront() == before) {
                    state.SkipWithError("the fares did not turn");
                    break;
                }
            }
        }
    }
    SystemClock::setElapsedSource({});
}
BENCHMARK(BM_FareTurnPainted150)->Unit(benchmark::kMicrosecond);

void pageTurn(benchmark::State &state, BoardModel::Id model)
{
    Program p;
    qint64 now = 0;
    Form1 &board = p.app.board();
    board.pages().setClock([&now] { return now; });
    p.app.panel().boardModels().setModel(model);
    p.app.panel().boardModels().setPagesEnabled(true);
    // At the last stop, where every page holds a ticket on board and turns.
    loadRoute(p.app, 150, 150);
    for (auto _ : state) {
        now += board.pages().intervalMs();
        // What the turner's timer runs, until the page is on the screen.
        board.pages().advance();
        board.repaint();
    }
}

void BM_PageTurnPainted32(benchmark::State &state)
{
    pageTurn(state, BoardModel::Id::Standard32);
}
BENCHMARK(BM_PageTurnPainted32)->Unit(benchmark::kMicrosecond);

void BM_PageTurnPainted100(benchmark::State &state)
{
    pageTurn(state, BoardModel::Id::Led100);
}
BENCHMARK(BM_PageTurnPainted100)->Unit(benchmark::kMicrosecond);

} // namespace
