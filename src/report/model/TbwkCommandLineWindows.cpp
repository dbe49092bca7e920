#include "report/model/TbwkCommandLineWindows.h"

#include "core/RunStopRequest.h"
#include "report/model/TbwkReport.h"

namespace bw::report {

void TbwkCommandLineWindows::ProcessEvents() {
    if (report_ && !report_->Terminated() && stop_.requested())
        report_->SetTerminated(true);
}

} // namespace bw::report
