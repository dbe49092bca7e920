// A page of six vouchers prepared and written to PDF, with and without a Code 128 of each
// voucher's number (the voucher template and its example copy with the barcode). CPU time per
// page; target: the page with barcodes at most 10 % slower than the one without.
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"

#include "support/BenchApplication.h"
#include "support/SqliteRows.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace bw::report;

const char* noHolder(int, int) {
    return "";
}

// The voucher template (or its example copy with barcodes) over six voucher records.
struct SixVouchers {
    QTemporaryDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    std::unique_ptr<TbwkDBDataset> source = std::make_unique<TbwkDBDataset>();
    std::unique_ptr<TbwkReport> report = std::make_unique<TbwkReport>();

    explicit SixVouchers(bool barcodes) {
        bw::bench::ensureGuiApplication();
        RegisterReportEngine();
        bw::bench::writeVoucherTable(dir.filePath("data.db"), 6, noHolder);
        bw::platform::SqlConnection connection;
        connection.database = dir.filePath("data.db");
        table = std::make_unique<bw::platform::SqlDataset>(connection, "select * from danwei");
        source->SetName("bwkDBDataset1");
        source->SetDataSet(table.get());
        report->LoadFromFile(
            QString::fromUtf8(BW_SOURCE_DIR) +
                (barcodes ? "/data/examples/A416-barcode.bwt" : "/data/voucher/A416.bwt"),
            true);
        report->EngineOptions.NewSilentMode = simSilent;
        report->DataSets().Add()->SetDataSet(source.get());
    }
    ~SixVouchers() {
        report->DataSets().Clear();
        report.reset(); // before the source it reads
    }
    bool prepare() { return report->PrepareReport() && PreparedPages(*report).Count() == 1; }
};

void label(benchmark::State& state, bool barcodes) {
    state.SetLabel(barcodes ? "with barcodes" : "without barcodes");
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Preparing the page and writing it as a PDF file, as a render does.
void BM_SixVouchersPreparedToPdf(benchmark::State& state) {
    SixVouchers vouchers(state.range(0) != 0);
    const QString pdf = vouchers.dir.filePath("vouchers.pdf");
    for (auto _ : state) {
        if (!vouchers.prepare()) {
            state.SkipWithError("the six vouchers were not prepared on one page");
            break;
        }
        ExportPdfFile(PreparedPages(*vouchers.report), pdf);
    }
    label(state, state.range(0) != 0);
}
BENCHMARK(BM_SixVouchersPreparedToPdf)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Writing the prepared page as a PDF file alone.
void BM_SixVouchersToPdf(benchmark::State& state) {
    SixVouchers vouchers(state.range(0) != 0);
    const QString pdf = vouchers.dir.filePath("vouchers.pdf");
    if (!vouchers.prepare())
        state.SkipWithError("the six vouchers were not prepared on one page");
    for (auto _ : state)
        ExportPdfFile(PreparedPages(*vouchers.report), pdf);
    label(state, state.range(0) != 0);
}
BENCHMARK(BM_SixVouchersToPdf)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
