// A page of six vouchers prepared and written to PDF, with and without a Code 128 of each
// voucher's number (the voucher template and its example copy with the barcode), and with the
// barcodes turned a quarter. CPU time per page; target: the page with barcodes at most 10 %
// slower than the one without.
#include "core/ClassCast.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/TbwkBarCodeView.h"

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

enum class Barcodes { None, Upright, Turned };

Barcodes barcodesOf(const benchmark::State& state) {
    return Barcodes(state.range(0));
}

// The voucher template (or its example copy with barcodes, upright or turned) over six voucher
// records.
struct SixVouchers {
    QTemporaryDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    std::unique_ptr<TbwkDBDataset> source = std::make_unique<TbwkDBDataset>();
    std::unique_ptr<TbwkReport> report = std::make_unique<TbwkReport>();

    explicit SixVouchers(Barcodes barcodes) {
        bw::bench::ensureGuiApplication();
        RegisterReportEngine();
        bw::bench::writeVoucherTable(dir.filePath("data.db"), 6, noHolder);
        bw::platform::SqlConnection connection;
        connection.database = dir.filePath("data.db");
        table = std::make_unique<bw::platform::SqlDataset>(connection, "select * from danwei");
        source->SetName("bwkDBDataset1");
        source->SetDataSet(table.get());
        report->LoadFromFile(QString::fromUtf8(BW_SOURCE_DIR) +
                                 (barcodes != Barcodes::None ? "/data/examples/A416-barcode.bwt"
                                                             : "/data/voucher/A416.bwt"),
                             true);
        if (barcodes == Barcodes::Turned) {
            // Standing in the voucher's left part, as tall as the upright one is wide.
            auto* barcode = bw::ClassCast<TbwkBarCodeView>(report->FindObject("BarCode1"));
            const double width = barcode->Width();
            barcode->SetRotation(90);
            barcode->SetWidth(barcode->Height());
            barcode->SetHeight(width);
            barcode->SetTop(196);
        }
        report->EngineOptions.NewSilentMode = simSilent;
        report->DataSets().Add()->SetDataSet(source.get());
    }
    ~SixVouchers() {
        report->DataSets().Clear();
        report.reset(); // before the source it reads
    }
    bool prepare() { return report->PrepareReport() && PreparedPages(*report).Count() == 1; }
};

void label(benchmark::State& state) {
    static const char* const labels[] = {"without barcodes", "with barcodes",
                                         "with turned barcodes"};
    state.SetLabel(labels[state.range(0)]);
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Preparing the page and writing it as a PDF file, as a render does.
void BM_SixVouchersPreparedToPdf(benchmark::State& state) {
    SixVouchers vouchers(barcodesOf(state));
    const QString pdf = vouchers.dir.filePath("vouchers.pdf");
    for (auto _ : state) {
        if (!vouchers.prepare()) {
            state.SkipWithError("the six vouchers were not prepared on one page");
            break;
        }
        ExportPdfFile(PreparedPages(*vouchers.report), pdf);
    }
    label(state);
}
BENCHMARK(BM_SixVouchersPreparedToPdf)
    ->DenseRange(0, 2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Writing the prepared page as a PDF file alone.
void BM_SixVouchersToPdf(benchmark::State& state) {
    SixVouchers vouchers(barcodesOf(state));
    const QString pdf = vouchers.dir.filePath("vouchers.pdf");
    if (!vouchers.prepare())
        state.SkipWithError("the six vouchers were not prepared on one page");
    for (auto _ : state)
        ExportPdfFile(PreparedPages(*vouchers.report), pdf);
    label(state);
}
BENCHMARK(BM_SixVouchersToPdf)
    ->DenseRange(0, 2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
