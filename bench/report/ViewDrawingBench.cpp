// One landscape Letter page of 200 framed views — rectangles, rounded rectangles, ellipses,
// diamonds, dashed and double frames, plain and diagonal lines with arrows — drawn into an
// image at screen scale (96 DPI) and at printer scale (600 DPI). Reports the time per page.
#include "platform/Canvas.h"
#include "report/model/TbwkPage.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkShapeView.h"

#include "support/BenchApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using namespace bw::report;

// Builds 200 views on a 20 by 10 grid. For example, i = 47 gives column 7 and row 2, so left = 370
// and top = 170.
struct PageOfViews {
    std::vector<std::unique_ptr<TbwkView>> views;
    PageOfViews() {
        bw::bench::ensureApplication();
        for (int i = 0; i < 200; ++i) {
            const double left = 20 + (i % 20) * 50, top = 20 + (i / 20) * 75;
            // Every fourth view (i % 4 == 3) is a line, which gives 50 lines and 150 shapes. Lines
            // with i % 8 == 3 are diagonal, 60 tall and end in an arrow; the rest are 2 tall.
            if (i % 4 == 3) {
                auto line = std::make_unique<TbwkLineView>();
                line->SetBounds(left, top, 40, i % 8 == 3 ? 60 : 2);
                line->Diagonal = i % 8 == 3;
                line->ArrowEnd = line->Diagonal;
                // Solid arrows fall on i = 3, 19, 35 and so on. All of these also satisfy i % 8 ==
                // 3, so only diagonal lines get them.
                line->ArrowSolid = i % 16 == 3;
                line->Frame().SetWidth(1 + i % 3);
                views.push_back(std::move(line));
                continue;
            }
            auto shape = std::make_unique<TbwkShapeView>();
            shape->SetBounds(left, top, 40, 60);
            shape->Shape = TbwkShapeKind(i % 5);
            // Spreads colours over the 24-bit range. For example, i = 2 gives 0x3E7AB6.
            shape->Color = (i * 0x1F3D5B) & 0xFFFFFF;
            shape->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
            shape->Frame().SetWidth(1 + i % 3);
            shape->Frame().SetStyle(TbwkFrameStyle(i % 6));
            // Drop shadows go on i = 0, 10, …, 190. These are 20 views, all even, so all of them
            // are shapes.
            shape->Frame().DropShadow = i % 10 == 0;
            views.push_back(std::move(shape));
        }
    }
};

void drawPage(benchmark::State& state, double scale) {
    PageOfViews page;
    // The page size is scaled with the view coordinates. At 600 DPI the scale is 6.25, so the
    // image is 6600 by 5100 pixels.
    QImage image(int(1056 * scale), int(816 * scale), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Printer is the canvas target at both scales. The two benchmarks differ only in scale and
        // image size.
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Printer);
        for (const auto& view : page.views)
            view->Draw(canvas, scale, scale, 0, 0);
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawPage96Dpi(benchmark::State& state) {
    drawPage(state, 1);
}
void BM_DrawPage600Dpi(benchmark::State& state) {
    drawPage(state, 600.0 / 96);
}

} // namespace

BENCHMARK(BM_DrawPage96Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage600Dpi)->Unit(benchmark::kMillisecond);
