/*
 * Polls a stop request whenever the report lets pending work run, and terminates the running
 * report once. A scoped object installs these windows and restores the previous ones.
 */
#include "report/model/TbwkCommandLineWindows.h"

#include "core/RunStopRequest.h"
#include "report/model/TbwkReport.h"

namespace bw::report {

void TbwkCommandLineWindows::ProcessEvents() {
    if (report_ && !report_->Terminated() && stop_.requested())
        report_->SetTerminated(true);
}

TbwkCommandLineRun::TbwkCommandLineRun(RunStopRequest& stop) {
    auto windows = std::make_unique<TbwkCommandLineWindows>(stop);
    // A raw pointer is kept because ownership passes to SetReportWindows.
    windows_ = windows.get();
    previous_ = SetReportWindows(std::move(windows));
}

TbwkCommandLineRun::~TbwkCommandLineRun() {
    SetReportWindows(std::move(previous_));
}

} // namespace bw::report
