// One million Calc calls of the report's calculation context, each kind on its own: a data
// field (read directly, never compiled), a system variable, and a small arithmetic expression
// compiled once into the expression cache and called again every time.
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

} // namespace
