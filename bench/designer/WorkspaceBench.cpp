// Dragging 500 selected objects across the designer workspace at zoom 1 and 2: every mouse
// movement of one grid step repaints what changed, and the time of each repaint is reported
// (the slowest, the median, and the first movement, which also makes the drag's images). The
// goal is every repaint under 16 ms, one frame at 60 Hz.
//
// Run a Release build: build/release/bench/designer/bench_designer (offscreen platform).
#include "designer/workspace/TbwkDesignerWorkspace.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"
#include "support/GuiBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace bw::report;
using bw::designer::TbwkDesignerWorkspace;

constexpr double kMm = 3.77953;
constexpr int kObjects = 500;

// A landscape Letter page of five data bands holding 100 memos each, with text, frames and
// different fonts, as a dense template has them.
void buildPage(TbwkReport& report, TbwkReportPage*& page) {
    page = new TbwkReportPage(&report);
    page->SetParent(&report);
    page->SetName("Page1");
    page->SetOrientation(poLandscape);
    page->SetPaperSize(1);
    for (int b = 0; b < 5; ++b) {
        auto* band = new TbwkMasterData(&report);
        band->SetParent(page);
        band->SetName(QString("Band%1").arg(b + 1));
        band->SetBounds(0, 20 + b * 140, 1000, 120);
        for (int i = 0; i < kObjects / 5; ++i) {
            auto* memo = new TbwkMemoView(&report);
            memo->SetParent(band);
            memo->SetName(QString("Memo%1").arg(b * 100 + i + 1));
            memo->SetBounds((i % 10) * 100 + 2, (i / 10) * 12, 96, 11);
            memo->SetObjectText(QString("Text %1 [Value]").arg(i));
            memo->Font()->SetHeight(-(8 + i % 5));
            memo->Frame().Typ = i % 3 == 0 ? 15 : 0;
        }
    }
}

void BM_DragSelection(benchmark::State& state) {
    const double zoom = double(state.range(0));
    TbwkReport report;
    TbwkReportPage* page = nullptr;
    buildPage(report, page);
    QWidget host;
    auto* workspace = new TbwkDesignerWorkspace(&host);
    host.resize(2400, 1800);
    workspace->SetPageDimensions(page->PaperWidth() * kMm, page->PaperHeight() * kMm,
                                 QMarginsF(10 * kMm, 10 * kMm, 10 * kMm, 10 * kMm));
    workspace->SetOrigin(QPoint(10, 10));
    workspace->SetScale(zoom);
    workspace->SetPage(page);
    host.show();
    QApplication::processEvents();
    workspace->SelectAll();
    workspace->repaint();

    std::vector<double> paints;
    double first = 0, slowestStep = 0;
    const auto send = [&](QEvent::Type type, QPointF pagePoint, Qt::MouseButtons buttons) {
        const QPointF p = pagePoint * zoom;
        QMouseEvent event(type, p, workspace->mapToGlobal(p),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(workspace, &event);
    };
    for (auto _ : state) {
        const QPointF start = TbwkDesignerWorkspace::PageRect(report.FindObject("Memo1")).center();
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        workspace->repaint();
        // 60 movements of one grid step each, right and down.
        for (int step = 1; step <= 60; ++step) {
            QElapsedTimer timer;
            timer.start();
            send(QEvent::MouseMove, start + QPointF(step * kMm * 1.01, step * kMm * 0.5 * 1.01),
                 Qt::LeftButton);
            workspace->repaint();
            const double stepMs = timer.nsecsElapsed() / 1e6;
            const double paintMs = workspace->LastPaintNanoseconds() / 1e6;
            if (step == 1)
                first = stepMs;
            else {
                paints.push_back(paintMs);
                slowestStep = std::max(slowestStep, stepMs);
            }
        }
        send(QEvent::MouseButtonRelease, start + QPointF(60 * kMm, 30 * kMm), Qt::NoButton);
        workspace->repaint();
    }
    std::sort(paints.begin(), paints.end());
    state.counters["repaint_max_ms"] = paints.back();
    state.counters["repaint_median_ms"] = paints[paints.size() / 2];
    state.counters["step_max_ms"] = slowestStep; // the movement and its repaint together
    state.counters["first_step_ms"] = first;     // makes the drag's two images
}
BENCHMARK(BM_DragSelection)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bw::bench::runWidgetBenchmarks(argc, argv);
    return 0;
}
