#pragma once

#include "report/model/ReportServices.h"

namespace bw {
class RunStopRequest;
}

namespace bw::report {

class TbwkReport;

// The report windows of a command-line run: none at all. A report lets pending work run at every
// record and page, and now and then while its scripts run; that is where a stop request (Ctrl-C,
// SIGTERM, a time limit) terminates the report being prepared, exported or printed, which then
// unwinds through the engine's own stop.
class TbwkCommandLineWindows : public TbwkReportWindows {
public:
    explicit TbwkCommandLineWindows(RunStopRequest& stop) : stop_(stop) {}
    // The report a stop request terminates; nullptr when none runs.
    void SetRunningReport(TbwkReport* report) { report_ = report; }
    void ProcessEvents() override;

private:
    RunStopRequest& stop_;
    TbwkReport* report_ = nullptr;
};

} // namespace bw::report
