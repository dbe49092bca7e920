// The engine: any bytes loaded as a template and, when they load, prepared by the engine, drawn
// and saved as a prepared report must neither crash nor hang. A run is cut short after a few
// dozen pages or a couple of seconds (scripts included) through the report's own stop, as the
// preview's Cancel would.
#include "FuzzSupport.h"

#include "core/CoarseClock.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QBuffer>

using namespace bw::report;

namespace {

constexpr int kMaxPages = 40;
constexpr qint64 kMaxRunMs = 2000;

// No windows; pending work is where a run past its time is terminated.
class DeadlineWindows : public TbwkReportWindows {
public:
    TbwkReport* report = nullptr;
    qint64 deadlineMs = 0;
    void ProcessEvents() override {
        if (report && !report->Terminated() && bw::coarseClockMs() >= deadlineMs)
            report->SetTerminated(true);
    }
};

DeadlineWindows* registerWindows() {
    RegisterReportEngine();
    auto windows = std::make_unique<DeadlineWindows>();
    DeadlineWindows* registered = windows.get();
    SetReportWindows(std::move(windows));
    return registered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DeadlineWindows* const windows = registerWindows();
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    QBuffer input;
    input.setData(bw::fuzz::bytesOf(data, size));
    input.open(QIODevice::ReadOnly);
    try {
        report.LoadFromStream(input);
    } catch (const bw::Exception&) {
        return 0;
    }
    if (!report.Errors().isEmpty() || report.PagesCount() == 0)
        return 0;
    // The deadline is checked where the report lets pending work run, which a thread-safe run
    // never does.
    report.EngineOptions.ThreadSafeMode = false;
    report.EngineOptions.NewSilentMode = simSilent;
    report.ShowProgress = false;
    report.OnProgress = [](TbwkReport& r, TbwkProgressType, int page) {
        if (page > kMaxPages)
            r.SetTerminated(true);
    };
    windows->report = &report;
    windows->deadlineMs = bw::coarseClockMs() + kMaxRunMs;
    try {
        report.PrepareReport();
    } catch (const bw::Exception&) {
    }
    windows->report = nullptr;
    TbwkPreviewPages& pages = PreparedPages(report);
    bw::fuzz::drawFirstPages(pages, 4);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    try {
        pages.SaveToStream(saved);
    } catch (const bw::Exception&) {
    }
    return 0;
}
