// The voucher's text objects for 10,000 records from a real SQLite file: each memo laid out,
// measured and drawn into an image, once through the report's text layout and once with the
// same texts, fonts and widths through QTextLayout. Compare the two times.
#include "platform/Canvas.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include "support/BenchApplication.h"
#include "support/SqliteRows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using namespace bw::report;

// Number of rows the query is limited to, and the count of records credited to each benchmark pass
// in the records/s counters.
constexpr int kRecords = 10000;

// One memo of the voucher: bounds, font height, bold, centred, and the field it shows (-1 for
// a fixed text).
struct MemoSpec {
    // Bounds in the report's own units. The QTextLayout benchmark reuses them as pixel positions
    // inside a 340 by 365 image.
    double left, top, width, height;
    int fontHeight;
    bool bold, centred;
    // Column index passed to textValue on each record. Only the third and fifth memos in
    // voucherMemos use it, with columns 0 and 1.
    int field;
    // Fixed text, used only when field is -1. Memos bound to a field start empty and are refilled
    // from every record.
    QString text;
};

// Both benchmarks index this vector in parallel with their own memo or font vectors, so its order
// must stay fixed. The static vector is built on the first call and shared afterwards.
const std::vector<MemoSpec>& voucherMemos() {
    static const std::vector<MemoSpec> memos = {
        {4.46, 11.34, 302.36, 26.46, 24, false, true, -1, QString()},
        {2.57, 68.37, 302.36, 18.90, 15, false, true, -1,
         QString::fromUtf8("只限提以下商品，不调不退不换")},
        {2.57, 46.47, 302.36, 15.12, 15, false, true, 0, QString()},
        {12.02, 233.67, 300.47, 18.90, 15, false, false, -1,
         QString::fromUtf8("有效期：2018年2月7日—2018年3月24日")},
        {272.80, 44.57, 56.69, 49.13, 24, true, false, 1, QString()},
        {10.13, 92.83, 283.46, 128.50, 13, false, true, -1,
         QString::fromUtf8("可乐 2瓶\r\n薯片 1袋\r\n五斤装大米 1袋\r\n食用油 1桶\r\n\r\n\r\n")},
        {19.57, 253.91, 94.49, 18.90, 15, false, false, -1, QString()},
        {19.57, 273.80, 275.91, 60.47, 15, false, false, -1, QString("\r\n\r\n")},
    };
    return memos;
}

// The GUI application must exist before the dataset is built, which is why ensureGuiApplication
// runs first in the constructor. The query is only constructed here; each benchmark pass opens and
// closes it.
struct Records {
    Records() {
        bw::bench::ensureGuiApplication();
        bw::platform::SqlConnection c;
        c.database = bw::bench::voucherRowsFile();
        query = std::make_unique<bw::platform::SqlDataset>(
            c, QStringLiteral("select * from danwei limit %1").arg(kRecords));
    }
    std::unique_ptr<bw::platform::SqlDataset> query;
};

void BM_VoucherMemos_ReportTextLayout(benchmark::State& state) {
    Records records;
    // The memos are created against this report, and it lives for the whole benchmark. The raw
    // pointers in memos stay in use through every pass.
    TbwkReport report;
    std::vector<TbwkMemoView*> memos;
    for (const MemoSpec& spec : voucherMemos()) {
        auto* memo = new TbwkMemoView(&report);
        memo->SetBounds(spec.left, spec.top, spec.width, spec.height);
        TbwkFont font;
        // The height is passed negated. The QTextLayout benchmark uses the same number unnegated
        // as a pixel size.
        font.SetHeight(-spec.fontHeight);
        font.SetStyle(spec.bold ? TbwkFont::fsBold : 0);
        memo->SetFont(font);
        memo->HAlign = spec.centred ? haCenter : haLeft;
        memo->VAlign = vaCenter;
        memo->SetObjectText(spec.text);
        memos.push_back(memo);
    }
    // One image is reused for every record and cleared to white before each record is drawn. The
    // cost is a fill per record, not an allocation.
    QImage image(340, 365, QImage::Format_RGB32);
    for (auto _ : state) {
        records.query->open();
        for (records.query->first(); !records.query->eof(); records.query->next()) {
            image.fill(Qt::white);
            QPainter painter(&image);
            bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
            // Index i pairs each memo with its spec, which works because both vectors were filled
            // in voucherMemos order.
            for (size_t i = 0; i < memos.size(); ++i) {
                const MemoSpec& spec = voucherMemos()[i];
                // Memos with a fixed text keep the text set at construction. Only field-bound
                // memos pay for a new SetObjectText on each record.
                if (spec.field >= 0)
                    memos[i]->SetObjectText(records.query->textValue(spec.field));
                // The height is computed and kept alive through DoNotOptimize, so the measuring
                // step is timed even though its result is not used.
                benchmark::DoNotOptimize(memos[i]->CalcHeight());
                memos[i]->Draw(canvas, 1, 1, 0, 0);
            }
        }
        records.query->close();
    }
    // The rate assumes every pass read exactly kRecords rows. For example, one pass taking 2 s
    // reports 5,000 records/s.
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

void BM_VoucherMemos_QTextLayout(benchmark::State& state) {
    Records records;
    std::vector<QFont> fonts;
    for (const MemoSpec& spec : voucherMemos()) {
        // Every memo uses one fixed font family. Only the size and weight come from the spec.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(spec.fontHeight);
        font.setBold(spec.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        fonts.push_back(font);
    }
    QImage image(340, 365, QImage::Format_RGB32);
    // The option is shared across memos, and its alignment is overwritten for each memo before
    // use.
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (auto _ : state) {
        records.query->open();
        for (records.query->first(); !records.query->eof(); records.query->next()) {
            image.fill(Qt::white);
            QPainter painter(&image);
            for (size_t i = 0; i < fonts.size(); ++i) {
                const MemoSpec& spec = voucherMemos()[i];
                const QString text =
                    spec.field >= 0 ? records.query->textValue(spec.field) : spec.text;
                option.setAlignment(spec.centred ? Qt::AlignHCenter : Qt::AlignLeft);
                // The one-unit top offset here, the two-unit left offset and the width minus 4
                // together form the inner margins the text is laid out in.
                double y = spec.top + 1;
                // Each CRLF-separated paragraph gets its own QTextLayout, stacked downward. For
                // example, the shopping-list memo splits into four item lines and three empty
                // strings.
                for (const QString& paragraph : text.split(QStringLiteral("\r\n"))) {
                    QTextLayout layout(paragraph, fonts[i]);
                    layout.setTextOption(option);
                    layout.beginLayout();
                    double height = 0;
                    for (QTextLine line = layout.createLine(); line.isValid();
                         line = layout.createLine()) {
                        line.setLineWidth(spec.width - 4);
                        line.setPosition(QPointF(0, height));
                        // Each line is placed at the running height and then advances it by the
                        // line height plus 2 units of spacing.
                        height += line.height() + 2;
                    }
                    layout.endLayout();
                    benchmark::DoNotOptimize(layout.boundingRect());
                    layout.draw(&painter, QPointF(spec.left + 2, y));
                    // Moving y down by the paragraph's total height keeps the next paragraph below
                    // this one.
                    y += height;
                }
            }
        }
        records.query->close();
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

} // namespace

// Each benchmark runs a single pass, meaning one open, walk and close over the limited rows.
BENCHMARK(BM_VoucherMemos_ReportTextLayout)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VoucherMemos_QTextLayout)->Unit(benchmark::kMillisecond)->Iterations(1);
