// Opening the preview's print dialog on the system's printers: the five queues of the tests' own
// printing scheduler, three of them with a printer description as a driver installs it, the
// default one among those. Measured: the first opening in a program (which finds the printers),
// each later opening, and choosing another printer in the open dialog (which reads its papers).
// Wall time includes waiting for the scheduler; CPU time is this process's own; "requests" is
// how many requests the scheduler answered for one opening or choice.
//
// Run: build/test/bench/preview/bench_print_dialog (needs Debian's cups-daemon).
#include "preview/TbwkPrintDialog.h"
#include "report/model/TbwkReport.h"
#include "report/printing/TbwkPrinters.h"
#include "support/CupsScheduler.h"
#include "support/GuiBenchMain.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace bw::report;
using bw::preview::TbwkPrintDialog;

bw::test::CupsScheduler* scheduler = nullptr;

// The requests the scheduler answers in the timed part of each iteration, counted while the
// clock stands: the "requests" column, which the machine's load does not change.
class RequestCount {
public:
    explicit RequestCount(benchmark::State& state) : state_(state) {}
    ~RequestCount() {
        state_.counters["requests"] =
            benchmark::Counter(total_, benchmark::Counter::kAvgIterations);
    }
    // Call at the start of the timed part, and end() at its end.
    void start() {
        state_.PauseTiming();
        before_ = scheduler->requestCount();
        state_.ResumeTiming();
    }
    void end() {
        state_.PauseTiming();
        total_ += scheduler->requestCount() - before_;
        state_.ResumeTiming();
    }

private:
    benchmark::State& state_;
    int before_ = 0;
    double total_ = 0;
};

// Opens the dialog as the preview does and lets it paint once.
void openDialog(TbwkReport& report) {
    TbwkPrintDialog dialog(report);
    dialog.Load(dmNone);
    dialog.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(dialog.PagPageSizeCB->count());
}

// The first opening in this process, once: the printing plugin, the dialog's widgets and the
// printers are all new.
void BM_PrintDialog_FirstInProcess(benchmark::State& state) {
    TbwkReport report;
    RequestCount requests(state);
    for (auto _ : state) {
        requests.start();
        TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
        openDialog(report);
        requests.end();
    }
}
BENCHMARK(BM_PrintDialog_FirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// A program's first opening: its printers are not known yet.
void BM_PrintDialog_FirstOpen(benchmark::State& state) {
    TbwkReport report;
    RequestCount requests(state);
    for (auto _ : state) {
        state.PauseTiming();
        TbwkPrinters::SetPrintingSystem({}); // forget the printers found before
        state.ResumeTiming();
        requests.start();
        TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
        openDialog(report);
        requests.end();
    }
}
BENCHMARK(BM_PrintDialog_FirstOpen)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PrintDialog_Reopen(benchmark::State& state) {
    TbwkReport report;
    TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
    openDialog(report);
    RequestCount requests(state);
    for (auto _ : state) {
        requests.start();
        openDialog(report);
        requests.end();
    }
}
BENCHMARK(BM_PrintDialog_Reopen)->Unit(benchmark::kMillisecond)->MinTime(2);

// Choosing each of the two other described queues once in an open dialog, as a program's first
// choice of them.
void BM_PrintDialog_ChoosePrinters(benchmark::State& state) {
    TbwkReport report;
    RequestCount requests(state);
    for (auto _ : state) {
        state.PauseTiming();
        TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
        TbwkPrintDialog dialog(report);
        dialog.Load(dmNone);
        dialog.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        requests.start();
        for (const char* name : {"bwwide", "bwletter"}) {
            dialog.PrintersCB->setCurrentIndex(dialog.PrintersCB->findText(QLatin1String(name)));
            QCoreApplication::processEvents();
        }
        benchmark::DoNotOptimize(dialog.PagPageSizeCB->count());
        requests.end();
    }
}
BENCHMARK(BM_PrintDialog_ChoosePrinters)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    scheduler = bw::test::CupsScheduler::instance();
    if (!scheduler) {
        std::fprintf(stderr, "no printing scheduler: %s\n",
                     qPrintable(bw::test::CupsScheduler::unavailableReason()));
        return 1;
    }
    scheduler->useInThisProcess();
    qputenv("PRINTER", "bwoffice"); // the user's default: a queue with a printer description
    bw::bench::runWidgetBenchmarks(argc, argv, [] { TbwkPrinters::SetPrintingSystem({}); });
}
