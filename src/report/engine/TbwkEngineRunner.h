#pragma once

#include "report/model/TbwkScriptRunner.h"

namespace bw::report {

class TbwkEngine;
class TbwkPreviewPages;
class TbwkReport;

// The report runner with the engine: the script half of TbwkScriptRunner, and the run that
// writes the report's prepared pages.
class TbwkEngineRunner : public TbwkScriptRunner {
public:
    // Scripts know the report's engine and outline as Engine and Outline.
    void PrepareScript(TbwkReport& report) override;
    bool RunEngine(TbwkReport& report) override;
    void ClearPreparedPages(TbwkReport& report) override;
    bool FirstPass(const TbwkReport& report) const override;
};

// The report's prepared pages and engine, made with the report's run state on first use; they
// live as long as the report.
TbwkPreviewPages& PreparedPages(TbwkReport& report);
TbwkEngine& ReportEngine(TbwkReport& report);

// Makes the engine the program's report runner (programs call it at start-up).
void RegisterReportEngine();

} // namespace bw::report
