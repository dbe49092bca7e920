// Reading 1,000,000 rows of two text fields: through SqlDataset (open, walk to the end, read
// both fields of every row) side by side with the sqlite3 C interface reading the same rows.
#include "platform/SqlDataset.h"

#include "support/SqliteRows.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_SqlDataset(benchmark::State& state) {
    bw::platform::SqlConnection connection;
    connection.database = bw::bench::voucherRowsFile();
    for (auto _ : state) {
        bw::platform::SqlDataset ds(connection, "select * from danwei");
        ds.open();
        qsizetype total = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            total += ds.value(0).toString().size();
            total += ds.value(1).toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * bw::bench::kVoucherRows);
}
BENCHMARK(BM_SqlDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3Direct(benchmark::State& state) {
    const QString& file = bw::bench::voucherRowsFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::bench::readWithSqlite3(file));
    state.SetItemsProcessed(state.iterations() * bw::bench::kVoucherRows);
}
BENCHMARK(BM_Sqlite3Direct)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bw::bench::voucherRowsFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
