// Reading the largest route the table holds: 301 stops from the bytes of a
// fare data file into the fare table, as route setting does.

#include <benchmark/benchmark.h>

#include "faredata/DataIo.h"
#include "faredata/FareFile.h"

#include <vector>

namespace {

QByteArray fullRouteBytes()
{
    std::vector<FareRecord> records(DataIo::RowCount);
    for (int n = 0; n < DataIo::RowCount; ++n) {
        FareRecord &record = records[size_t(n)];
        // Ten full-width characters, the longest name the demo route uses.
        record.name = QStringLiteral("霧笛ヶ丘中央公園%1").arg(n % 100, 2, 10, QLatin1Char('0'));
        record.ticketNo = qint16(n + 1);
        for (int k = 0; k < DataIo::FareCount; ++k)
            record.fares[size_t(k)] = k <= n ? qint16(180 + 10 * (n - k)) : qint16(0);
    }
    return FareFile::write(records).bytes;
}

void BM_ReadFullRouteIntoFareTable(benchmark::State &state)
{
    const QByteArray bytes = fullRouteBytes();
    DataIo data;
    for (auto _ : state) {
        const FareFile::ReadResult read = FareFile::read(bytes);
        data.loadRecords(read.records);
        benchmark::DoNotOptimize(data.row(DataIo::RowCount).Fares.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFullRouteIntoFareTable)->Unit(benchmark::kMicrosecond);

void BM_ParseFullRouteOnly(benchmark::State &state)
{
    const QByteArray bytes = fullRouteBytes();
    for (auto _ : state) {
        FareFile::ReadResult read = FareFile::read(bytes);
        benchmark::DoNotOptimize(read.records.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseFullRouteOnly)->Unit(benchmark::kMicrosecond);

// The table copy alone, cell by cell, from records already parsed.
void BM_CopyFullRouteIntoFareTable(benchmark::State &state)
{
    const FareFile::ReadResult read = FareFile::read(fullRouteBytes());
    DataIo data;
    for (auto _ : state) {
        data.loadRecords(read.records);
        benchmark::DoNotOptimize(data.row(DataIo::RowCount).Fares.data());
    }
}
BENCHMARK(BM_CopyFullRouteIntoFareTable)->Unit(benchmark::kMicrosecond);

} // namespace
