#pragma once

#include "report/model/ReportServices.h"

namespace bw::report {

// The script half of a report runner: prepares the report's script and runs its main block
// through the report's calculation context. It has no engine, so RunEngine fails; the engine's
// runner derives from it and adds the run.
class TbwkScriptRunner : public TbwkReportRunner {
public:
    // Throws bw::Exception with the compile error (also in the report's Errors).
    void PrepareScript(TbwkReport& report) override;
    void RunMainBlock(TbwkReport& report) override;
    bool RunEngine(TbwkReport& report) override;
    void ClearPreparedPages(TbwkReport&) override {}
    void StopScript(TbwkReport& report) override;
    void ResetScript(TbwkReport& report) override;
};

} // namespace bw::report
