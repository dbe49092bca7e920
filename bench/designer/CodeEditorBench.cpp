// Typing in the code editor on a 20,000-line script: each keystroke inserts a character at the
// top, the view then scrolls to the end and is painted, which recolours what the change can
// reach. The time per keystroke is reported (goal: under 16 ms, one frame at 60 Hz), with the
// lines the recolouring scanned. For comparison: the same keystroke with the view at the top,
// and colouring the whole script once (opening it and going to the end).
//
// Run a Release build: build/release/bench/designer/bench_designer (offscreen platform).
#include "designer/code/TbwkSyntaxMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using bw::designer::TbwkSyntaxMemo;

constexpr int kLines = 20000;

// A report script of event handlers, comments and strings, as long scripts have them.
QList<QByteArray> longScript() {
    QList<QByteArray> lines;
    lines.reserve(kLines);
    lines.append("var");
    lines.append("  Total, Count: Integer;");
    int n = 0;
    while (lines.size() < kLines - 2) {
        ++n;
        const QByteArray name = "Handler" + QByteArray::number(n);
        lines.append("{ " + name + ": called before the band prints");
        lines.append("  and counts its records }");
        lines.append("procedure " + name + "(Sender: TbwkComponent);");
        lines.append("begin");
        lines.append("  // keep a running total");
        lines.append("  Total := Total + " + QByteArray::number(n) + ";");
        lines.append("  Memo1.Text := 'Record ' + IntToStr(Count) + ' of ' + IntToStr(Total);");
        lines.append("  if Total > $FF then Memo1.Font.Color := clRed;");
        lines.append("end;");
        lines.append("");
    }
    lines.append("begin");
    lines.append("end.");
    return lines;
}

std::unique_ptr<TbwkSyntaxMemo> makeEditor() {
    auto memo = std::make_unique<TbwkSyntaxMemo>();
    memo->resize(900, 700);
    memo->SetGutter(true);
    memo->SetLanguage("ZuruzaRozuzo");
    memo->LoadLines(longScript());
    memo->show();
    // Coloured once to the end, as after scrolling through it.
    memo->SetVertPosition(memo->VertRange());
    memo->viewport()->grab();
    memo->SetVertPosition(0);
    memo->viewport()->grab();
    return memo;
}

void typeKey(TbwkSyntaxMemo& memo) {
    memo.SetPos(5, 1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&memo, &key);
}

void BM_KeystrokeAtTopViewAtEnd(benchmark::State& state) {
    auto memo = makeEditor();
    long scanned = 0;
    for (auto _ : state) {
        typeKey(*memo);
        memo->SetVertPosition(memo->VertRange());
        memo->viewport()->grab();
        scanned += memo->Colouring().LastScannedLines();
    }
    state.counters["lines_scanned"] =
        benchmark::Counter(double(scanned), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeystrokeAtTopViewAtEnd)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_KeystrokeAtTopViewAtTop(benchmark::State& state) {
    auto memo = makeEditor();
    for (auto _ : state) {
        typeKey(*memo);
        memo->viewport()->grab();
    }
}
BENCHMARK(BM_KeystrokeAtTopViewAtTop)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_OpenAndColourWholeScript(benchmark::State& state) {
    const QList<QByteArray> lines = longScript();
    TbwkSyntaxMemo memo;
    memo.resize(900, 700);
    memo.SetLanguage("ZuruzaRozuzo");
    memo.show();
    for (auto _ : state) {
        memo.LoadLines(lines);
        memo.SetVertPosition(memo.VertRange());
        memo.viewport()->grab();
    }
}
BENCHMARK(BM_OpenAndColourWholeScript)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
