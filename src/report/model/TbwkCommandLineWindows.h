#pragma once

#include "report/model/ReportServices.h"

#include <memory>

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

// Command-line windows registered as the program's report windows for the lifetime of this
// object; the windows registered before come back when it goes.
class TbwkCommandLineRun {
public:
    explicit TbwkCommandLineRun(RunStopRequest& stop);
    ~TbwkCommandLineRun();
    TbwkCommandLineRun(const TbwkCommandLineRun&) = delete;
    TbwkCommandLineRun& operator=(const TbwkCommandLineRun&) = delete;
    void SetRunningReport(TbwkReport* report) { windows_->SetRunningReport(report); }

private:
    TbwkCommandLineWindows* windows_;
    std::unique_ptr<TbwkReportWindows> previous_;
};

} // namespace bw::report
