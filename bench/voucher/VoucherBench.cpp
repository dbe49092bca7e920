// Voucher records at scale: creating, counting and clearing 100,000 records in data.db.
// Target: creating 100,000 records well under 2 seconds.
#include "app/voucher/VoucherTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int records = 100000;

// Only table.create is timed. Making the temporary folder, opening the table and destroying it are
// all paused out.
void BM_CreateVouchers(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        {
            bw::voucher::VoucherTable table(dir.filePath("data.db"));
            table.count(); // creates the file and the table outside the timing
            state.ResumeTiming();
            table.create("636170930-", "1", QString::number(records));
            // Timing pauses before the block closes, so the table's destruction at the brace stays
            // untimed.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // Counts records + 1 items per iteration, which is 100,001.
    state.SetItemsProcessed(state.iterations() * (records + 1));
}
// Iterations(3) fixes exactly three runs, because each run writes 100,000 records.
BENCHMARK(BM_CreateVouchers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The fill happens untimed in its own scope, so the filler has closed data.db before the timed
// table opens it again. Opening, counting, clearing and the table's destruction at the end of the
// iteration are all timed.
void BM_CountAndClearVouchers(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        {
            bw::voucher::VoucherTable filler(dir.filePath("data.db"));
            filler.create("636170930-", "1", QString::number(records));
        }
        state.ResumeTiming();
        bw::voucher::VoucherTable table(dir.filePath("data.db"));
        benchmark::DoNotOptimize(table.count()); // opening reads every record
        table.clear();
    }
    state.SetItemsProcessed(state.iterations() * (records + 1));
}
BENCHMARK(BM_CountAndClearVouchers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
