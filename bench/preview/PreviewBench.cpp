// The preview of 100,000 vouchers (16,667 pages): how soon the first page shows while the
// engine still prepares and how long the user waits at most for the window to respond, the paint
// of a voucher page at zoom 1 and zoom 4, and scrolling 1,000 pages through the main view and
// through the thumbnails. Peak memory (resident set) is reported with each.
//
// Run a Release build: build/release/bench/preview/bench_preview (offscreen platform).
#include "platform/SqlDataset.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewWorkspace.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "support/GuiBenchMain.h"
#include "support/SqliteRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using namespace bw::report;
using bw::preview::TbwkPreview;
using bw::preview::TbwkPreviewWorkspace;

constexpr int kVouchers = 100000;

// This thread's processor time: a step's own cost, whatever else the machine runs.
qint64 threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

QString makeVouchers(const QString& path, int count) {
    // The last row is the sample voucher.
    bw::bench::writeVoucherTable(path, count,
                                 [](int i, int n) { return i == n - 1 ? "(样票)" : ""; });
    return path;
}

// Window services of a program with a preview: at every progress step pending events run;
// the longest time between two such moments is how long the window could not respond.
class MeasuringWindows : public TbwkReportWindows {
public:
    QElapsedTimer sinceStart, sinceLast;
    qint64 longestGap = 0;
    qint64 firstPageShown = -1;
    std::function<bool()> firstPageVisible;

    void ProcessEvents() override {
        if (sinceLast.isValid())
            longestGap = std::max(longestGap, sinceLast.elapsed());
        QCoreApplication::processEvents();
        if (firstPageShown < 0 && firstPageVisible && firstPageVisible())
            firstPageShown = sinceStart.elapsed();
        sinceLast.start();
    }
};

// The voucher report over 100,000 records, prepared once with a preview attached.
struct VoucherPreview {
    QTemporaryDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    TbwkDBDataset source;
    TbwkReport report;
    TbwkPreview preview;
    MeasuringWindows* windows = nullptr;
    double prepareSeconds = 0;

    VoucherPreview() {
        RegisterReportEngine();
        bw::platform::SqlConnection connection;
        connection.database = makeVouchers(dir.filePath("data.db"), kVouchers);
        table = std::make_unique<bw::platform::SqlDataset>(connection, "select * from danwei");
        source.SetName("bwkDBDataset1");
        source.SetDataSet(table.get());
        auto measuring = std::make_unique<MeasuringWindows>();
        windows = measuring.get();
        SetReportWindows(std::move(measuring));
        report.LoadFromFile(QString::fromUtf8(BW_SOURCE_DIR "/data/voucher/A416.bwt"), true);
        report.EngineOptions.NewSilentMode = simSilent;
        preview.resize(1300, 1000);
        preview.show();
        report.SetPreview(&preview);
        // The first page is visible once the preview has painted it white inside its frame.
        windows->firstPageVisible = [this] {
            TbwkPreviewWorkspace& ws = preview.Workspace();
            if (ws.PageList().Count() == 0)
                return false;
            const QRect page = ws.ScreenBounds(0);
            return ws.viewport()
                       ->grab(QRect(page.center(), QSize(1, 1)))
                       .toImage()
                       .pixelColor(0, 0) == QColor(Qt::white);
        };
        windows->sinceStart.start();
        report.PrepareReport();
        prepareSeconds = windows->sinceStart.elapsed() / 1000.0;
        windows->firstPageVisible = nullptr;
        QCoreApplication::processEvents();
    }
    ~VoucherPreview() { report.SetPreview(nullptr); }
};

// Made on first use; freed before the application object goes.
std::unique_ptr<VoucherPreview>& voucherPreviewSlot() {
    static std::unique_ptr<VoucherPreview> instance;
    return instance;
}

VoucherPreview& voucherPreview() {
    std::unique_ptr<VoucherPreview>& slot = voucherPreviewSlot();
    if (!slot)
        slot = std::make_unique<VoucherPreview>();
    return *slot;
}

void BM_FirstPageWhilePreparing(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(voucherPreview().preview.PageCount());
    VoucherPreview& v = voucherPreview();
    state.counters["pages"] = v.preview.PageCount();
    state.counters["first_page_ms"] = double(v.windows->firstPageShown);
    state.counters["prepare_s"] = v.prepareSeconds;
    state.counters["longest_wait_ms"] = double(v.windows->longestGap);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_FirstPageWhilePreparing)->Iterations(1)->Unit(benchmark::kMillisecond);

// One full paint of the main view showing a voucher page at the zoom.
void BM_PaintVoucherPage(benchmark::State& state) {
    VoucherPreview& v = voucherPreview();
    v.preview.SetZoom(double(state.range(0)));
    v.preview.SetPageNo(1000);
    QWidget* viewport = v.preview.Workspace().viewport();
    const qint64 before = v.preview.Workspace().PagesDrawn();
    for (auto _ : state)
        viewport->repaint();
    state.counters["pages_drawn_per_paint"] =
        double(v.preview.Workspace().PagesDrawn() - before) / double(state.iterations());
    state.counters["peak_MB"] = peakMegabytes();
    v.preview.SetZoom(1);
}
BENCHMARK(BM_PaintVoucherPage)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Scrolls one page at a time through 1,000 pages; each step paints what scrolled into view.
void scrollThrough(benchmark::State& state, TbwkPreviewWorkspace& ws) {
    const qint64 drawnBefore = ws.PagesDrawn();
    qint64 longest = 0, steps = 0, total = 0, longestCpu = 0;
    std::vector<qint64> times;
    QElapsedTimer step;
    // The jump to the first page is no scrolling step: a whole view of new pages.
    step.start();
    ws.SetVertPosition(ws.PageBounds(1999).top() - 10);
    QCoreApplication::processEvents();
    state.counters["jump_ms"] = step.nsecsElapsed() / 1e6;
    for (auto _ : state) {
        for (int page = 2000; page < 3000; ++page) {
            step.start();
            const qint64 cpuStart = threadNanoseconds();
            ws.SetVertPosition(ws.PageBounds(page).top() - 10);
            QCoreApplication::processEvents();
            const qint64 took = step.nsecsElapsed();
            longestCpu = std::max(longestCpu, threadNanoseconds() - cpuStart);
            longest = std::max(longest, took);
            times.push_back(took);
            total += took;
            ++steps;
        }
    }
    state.counters["pages_drawn"] = double(ws.PagesDrawn() - drawnBefore);
    state.counters["longest_step_ms"] = longest / 1e6;
    state.counters["longest_step_cpu_ms"] = longestCpu / 1e6;
    // The longest steps but the worst 1 %: what the user sees, without the scheduler's hiccups
    // on a shared machine.
    std::sort(times.begin(), times.end());
    state.counters["p99_step_ms"] = times[times.size() * 99 / 100] / 1e6;
    state.counters["mean_step_ms"] = double(total) / double(steps) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_ScrollMainView1000Pages(benchmark::State& state) {
    VoucherPreview& v = voucherPreview();
    v.preview.SetThumbnailVisible(false);
    v.preview.SetZoom(1);
    scrollThrough(state, v.preview.Workspace());
}
BENCHMARK(BM_ScrollMainView1000Pages)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollThumbnails1000Pages(benchmark::State& state) {
    VoucherPreview& v = voucherPreview();
    v.preview.SetThumbnailVisible(true);
    QCoreApplication::processEvents();
    scrollThrough(state, v.preview.Thumbnails());
    state.counters["thumbnail_pages"] = v.preview.Thumbnails().PageList().Count();
}
BENCHMARK(BM_ScrollThumbnails1000Pages)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bw::bench::runWidgetBenchmarks(argc, argv, [] { voucherPreviewSlot().reset(); });
    return 0;
}
