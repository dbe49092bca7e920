// Loading a template of N text objects on one band into a report and freeing the report again,
// for N = 5,000 to 40,000. Every object's name is checked against the whole report while it
// loads, so the time per object shows whether those checks (and the teardown) stay constant as
// the report grows: the reported complexity should be linear. The second run leaves the objects
// unnamed, so each load gives every one the smallest free "MemoN".
//
// Run: bench_report --benchmark_filter=TemplateLoad
#include "report/model/TbwkReport.h"

#include "support/BenchApplication.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace bw::report;

enum class MemoNames { Given, Unnamed };

QByteArray templateOfMemos(int count, MemoNames names) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<TbwkReport Version=\"4.8.27\">"
                      "<TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
                      "<TbwkMasterData Name=\"Band1\" Left=\"0\" Top=\"20\" Width=\"718\" "
                      "Height=\"1000\">";
    for (int i = 1; i <= count; ++i)
        text += "<TbwkMemoView Name=\"" +
                (names == MemoNames::Given ? "Memo" + QByteArray::number(i) : QByteArray()) +
                "\" Left=\"" + QByteArray::number(i % 7 * 100) + "\" Top=\"" +
                QByteArray::number(i % 50 * 18) + "\" Width=\"96\" Height=\"18\" Text=\"Value [" +
                QByteArray::number(i) + "]\"/>";
    text += "</TbwkMasterData></TbwkReportPage></TbwkReport>";
    return text;
}

void loadTemplate(benchmark::State& state, MemoNames names) {
    bw::bench::ensureApplication();
    const int count = int(state.range(0));
    QByteArray text = templateOfMemos(count, names);
    for (auto _ : state) {
        auto report = std::make_unique<TbwkReport>();
        report->EngineOptions.NewSilentMode = simSilent;
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        report->LoadFromStream(buffer);
        if (report->FindObject(QStringLiteral("Memo%1").arg(count)) == nullptr)
            state.SkipWithError("the last memo was not loaded");
        report.reset();
    }
    state.SetComplexityN(count);
    state.counters["per_memo"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TemplateLoad(benchmark::State& state) {
    loadTemplate(state, MemoNames::Given);
}

void BM_TemplateLoadUnnamed(benchmark::State& state) {
    loadTemplate(state, MemoNames::Unnamed);
}

BENCHMARK(BM_TemplateLoad)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TemplateLoadUnnamed)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
