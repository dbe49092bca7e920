// One million Calc calls of the report's calculation context, each kind on its own: a data
// field (read directly, never compiled), a system variable, and a small arithmetic expression
// compiled once into the expression cache and called again every time; and a memo's bracketed
// expression over a field, evaluated once per record of a million-row source.
#include "core/TextCodec.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "script/TktVariables.h"

#include "support/BenchApplication.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bw::bench::ensureApplication;

using bw::report::TbwkReport;

constexpr int kCalls = 1000000;

// A prepared report with the voucher source bwkDBDataset1 open at its first record.
struct CalcFixture {
    CalcFixture() {
        ensureApplication();
        bw::platform::SqlConnection c;
        c.database = dir.filePath("calc.db");
        c.createFile = true;
        query = std::make_unique<bw::platform::SqlDataset>(c, "select * from danwei");
        query->execute("create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255))");
        query->execute("insert into danwei values ('636170930-1', '张三')");
        source.SetName("bwkDBDataset1");
        source.SetDataSet(query.get());
        report.DataSets().Add()->SetDataSet(&source);
        source.BeginRun();
        source.Open();
        source.First();
        report.PrepareScript();
        report.CalcContext().ValueVariable()->writeValue(bw::ScriptValue(int32_t(20)));
        report.CalcContext().EngineState().PageCursor = 2;
    }
    QTemporaryDir dir;
    std::unique_ptr<bw::platform::SqlDataset> query;
    bw::report::TbwkDBDataset source;
    TbwkReport report;
};

void runCalls(benchmark::State& state, const QString& expr) {
    CalcFixture f;
    const bw::ScriptValue first = f.report.Calc(expr);
    state.SetLabel(first.toWideString().toStdString());
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(f.report.Calc(expr));
    state.SetItemsProcessed(state.iterations() * kCalls);
    if (f.report.CalcContext().ExpressionCache().Count() > 1)
        state.SkipWithError("an expression was compiled more than once");
}

void BM_CalcDataField(benchmark::State& state) {
    runCalls(state, QStringLiteral("bwkDBDataset1.\"单位名称\""));
}
BENCHMARK(BM_CalcDataField)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CalcSystemVariable(benchmark::State& state) {
    runCalls(state, QStringLiteral("Page#"));
}
BENCHMARK(BM_CalcSystemVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CalcArithmetic(benchmark::State& state) {
    runCalls(state, QStringLiteral("Value * 2 + 1"));
}
BENCHMARK(BM_CalcArithmetic)->Unit(benchmark::kMillisecond)->Iterations(1);

// <Orders."amount"> * 2 + 1 as a memo evaluates it: once for each of 1,000,000 records, the
// source stepping on between calls (the time per call includes the step to the next record).
void BM_CalcPerRecord(benchmark::State& state) {
    ensureApplication();
    constexpr int kRows = 1000000;
    QTemporaryDir dir;
    bw::platform::SqlConnection c;
    c.database = dir.filePath("orders.db");
    c.createFile = true;
    auto query = std::make_unique<bw::platform::SqlDataset>(c, "select amount from orders");
    query->execute("create table orders (amount integer)");
    query->execute("insert into orders with recursive n(i) as (select 1 union all select i + 1 "
                   "from n where i < 1000000) select i % 1000 from n");
    bw::report::TbwkDBDataset source;
    source.SetName("Orders");
    source.SetDataSet(query.get());
    TbwkReport report;
    report.DataSets().Add()->SetDataSet(&source);
    source.BeginRun();
    source.Open();
    report.PrepareScript();
    const QString expr = QStringLiteral("<Orders.\"amount\"> * 2 + 1");
    int64_t calls = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        for (source.First(); !source.Eof(); source.Next()) {
            sum += report.Calc(expr).toInt64();
            ++calls;
        }
        benchmark::DoNotOptimize(sum);
        state.SetLabel("sum " + std::to_string(sum));
    }
    if (calls != int64_t(state.iterations()) * kRows)
        state.SkipWithError("the source did not give every record");
    state.SetItemsProcessed(calls);
    state.counters["time_per_call"] =
        benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CalcPerRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
