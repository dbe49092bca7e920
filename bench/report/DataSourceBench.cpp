// Reading 1,000,000 rows of two text fields through a report data source (TbwkDBDataset over an
// SQLite dataset: open, walk to the end, read both fields of every row) side by side with the
// sqlite3 C interface reading the same rows. Target: under 3 times the C interface's time.
#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"

#include "support/SqliteRows.h"

#include "support/BenchApplication.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using bw::bench::ensureApplication;

void BM_TbwkDBDataset(benchmark::State& state) {
    ensureApplication();
    bw::platform::SqlConnection connection;
    connection.database = bw::bench::voucherRowsFile();
    const QString number = QStringLiteral("单位名称"), holder = QStringLiteral("姓名");
    for (auto _ : state) {
        bw::platform::SqlDataset dataset(connection, "select * from danwei");
        bw::report::TbwkDBDataset source;
        source.SetName("bwkDBDataset1");
        source.SetDataSet(&dataset);
        source.BeginRun();
        qsizetype total = 0;
        for (source.First(); !source.Eof(); source.Next()) {
            total += source.GetValue(number).toWideString().size();
            total += source.GetValue(holder).toWideString().size();
        }
        source.EndRun();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * bw::bench::kVoucherRows);
}
BENCHMARK(BM_TbwkDBDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3Direct(benchmark::State& state) {
    const QString& file = bw::bench::voucherRowsFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::bench::readWithSqlite3(file));
    state.SetItemsProcessed(state.iterations() * bw::bench::kVoucherRows);
}
BENCHMARK(BM_Sqlite3Direct)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
