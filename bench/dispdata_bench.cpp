// The cost of one board refresh: 32 fares, the information numbers, the
// preview and the stop name, on the real windows.
#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "options/OptionCheck.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"

#include <vector>

namespace {

// Each iteration shows the next of 40 stops, so a refresh follows a different row and not the one
// already on the board.
void BM_DispDataFullBoard(benchmark::State &state)
{
    KirevoApp app;
    app.setExitHandler([] {});
    app.start();
    std::vector<FareRecord> records(40);
    for (size_t n = 0; n < records.size(); ++n) {
        records[n].name = QStringLiteral("緑ヶ丘%1丁目").arg(n % 10);
        records[n].ticketNo = qint16(n + 1);
        // Fares run from 180 to 620 and then wrap. Box k shows 10 more at each next stop (180 at n
        // = 0, k = 0, then 190), so consecutive refreshes carry new numbers.
        for (size_t k = 0; k < records[n].fares.size(); ++k)
            records[n].fares[k] = qint16(180 + 10 * ((n + k) % 45));
    }
    DataIo &data = app.dataIo();
    data.loadRecords(records);
    data.StopCount = qint16(records.size());
    data.StartSection = 1;
    app.options().Check3[0]->setValue(1);
    app.options().Check3[1]->setValue(1);

    qint16 n = 1;
    for (auto _ : state) {
        app.panel().DispData(n);
        // Keeps n in 1 to 40: 39 gives 40, and 40 gives 1. The 40 must match the record count
        // above.
        n = qint16(n % 40 + 1);
    }
}
BENCHMARK(BM_DispDataFullBoard)->Unit(benchmark::kMicrosecond);

} // namespace
