/*
 * Ties the engine to a report: each report owns one run state that holds its prepared pages and
 * its engine, created on first use by runStateOf. The runner's overrides and the two free
 * accessors all reach them through that state. PrepareScript puts the engine and the outline into
 * the engine state before the base script preparation. RegisterReportEngine installs the runner
 * and makes new pages take the current printer's paper.
 */
#include "report/engine/TbwkEngineRunner.h"

#include "report/engine/TbwkEngine.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/TbwkCustomPrinter.h"
#include "report/printing/TbwkPrinters.h"

namespace bw::report {

namespace {

// What the engine keeps for one report: the store first, so the engine never outlives it.
class EngineRunState : public TbwkReportRunState {
public:
    // Members are built in declaration order, so the pages exist before the engine that takes
    // them, and are destroyed after it.
    explicit EngineRunState(TbwkReport& report) : pages(report), engine(report, pages) {}
    TbwkPreviewPages pages;
    TbwkEngine engine;
};

EngineRunState& runStateOf(TbwkReport& report) {
    // A missing run state, or one of another type, is replaced with a new one owned by the report.
    auto* state = dynamic_cast<EngineRunState*>(report.RunState());
    if (!state) {
        auto made = std::make_unique<EngineRunState>(report);
        state = made.get();
        report.SetRunState(std::move(made));
    }
    return *state;
}

} // namespace

TbwkPreviewPages& PreparedPages(TbwkReport& report) {
    return runStateOf(report).pages;
}

TbwkEngine& ReportEngine(TbwkReport& report) {
    return runStateOf(report).engine;
}

void TbwkEngineRunner::PrepareScript(TbwkReport& report) {
    EngineRunState& run = runStateOf(report);
    TbwkEngineState& state = report.CalcContext().EngineState();
    state.Engine = &run.engine;
    state.Outline = &run.pages.Outline();
    TbwkScriptRunner::PrepareScript(report);
}

bool TbwkEngineRunner::RunEngine(TbwkReport& report) {
    return ReportEngine(report).Run();
}

void TbwkEngineRunner::ClearPreparedPages(TbwkReport& report) {
    PreparedPages(report).Clear();
}

bool TbwkEngineRunner::FirstPass(const TbwkReport& report) const {
    // CalcContext is reached only through a non-const report. The first pass is any running pass
    // that is not the final one.
    const TbwkEngineState& state = const_cast<TbwkReport&>(report).CalcContext().EngineState();
    return state.Running && !state.FinalPass;
}

void RegisterReportEngine() {
    // The runner is installed only when the current one is not already a TbwkEngineRunner, so a
    // second call keeps the existing one.
    if (!dynamic_cast<TbwkEngineRunner*>(ReportRunner()))
        SetReportRunner(std::make_unique<TbwkEngineRunner>());
    // New pages take the current printer's default sheet.
    SetPaperDefaultsSource([] {
        const TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
        return TbwkPaperDefaults{printer.DefaultPaper, printer.DefaultPaperWidth,
                                 printer.DefaultPaperHeight, printer.DefaultOrientation};
    });
}

} // namespace bw::report
