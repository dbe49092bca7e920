/*
 * Holds the process-wide report runner and report windows service in function-local statics. Each
 * setter swaps in a replacement and returns the one it replaced. The windows service is never
 * null: it starts as a default TbwkReportWindows, and a null replacement becomes a new default.
 * The runner starts empty, so ReportRunner can return null. The default windows service makes
 * dialogs without windows and puts inheritance conflicts to the user in a message box.
 */
#include "report/model/ReportServices.h"

#include "platform/UiServices.h"
#include "report/model/TbwkDialogWindow.h"
#include "report/persist/Resources.h"

namespace bw::report {

namespace {

std::unique_ptr<TbwkReportRunner>& runnerSlot() {
    static std::unique_ptr<TbwkReportRunner> runner;
    return runner;
}

std::unique_ptr<TbwkReportWindows>& windowsSlot() {
    static std::unique_ptr<TbwkReportWindows> windows = std::make_unique<TbwkReportWindows>();
    return windows;
}

} // namespace

// The default ignores the page and the flag.
std::unique_ptr<TbwkDialogWindow> TbwkReportWindows::CreateDialogWindow(TbwkDialogPage&, bool) {
    return std::make_unique<TbwkWindowlessDialog>();
}

std::optional<TbwkInheritConflicts> TbwkReportWindows::AskInheritanceConflict(TbwkReport&) {
    // The plain form of the question: Yes drops the duplicates (the first choice), No renames
    // them, Cancel keeps the report as it was.
    const TbwkResources& r = Resources();
    // The text joins resource strings with the literal button names; another resource gives the
    // title.
    const QString text =
        r.Get(QStringLiteral("6001")) + QStringLiteral("\n\n") + r.Get(QStringLiteral("6002")) +
        QStringLiteral(": ") + QStringLiteral("Yes") + QStringLiteral("\n") +
        r.Get(QStringLiteral("6003")) + QStringLiteral(": ") + QStringLiteral("No");
    using namespace bw::platform;
    switch (ui().messageBox(text, r.Get(QStringLiteral("6000")), MessageIcon::Error,
                            Yes | No | Cancel)) {
    case Yes:
        return TbwkInheritConflicts::Drop;
    case No:
        return TbwkInheritConflicts::Rename;
    // Cancel, or any other result, leaves the choice empty.
    default:
        return std::nullopt;
    }
}

std::unique_ptr<TbwkReportRunner> SetReportRunner(std::unique_ptr<TbwkReportRunner> runner) {
    // The previous runner comes back to the caller and may be null.
    std::swap(runnerSlot(), runner);
    return runner;
}

TbwkReportRunner* ReportRunner() {
    return runnerSlot().get();
}

std::unique_ptr<TbwkReportWindows> SetReportWindows(std::unique_ptr<TbwkReportWindows> windows) {
    // A null replacement becomes a default one, so ReportWindows can always dereference the slot.
    if (!windows)
        windows = std::make_unique<TbwkReportWindows>();
    std::swap(windowsSlot(), windows);
    return windows;
}

TbwkReportWindows& ReportWindows() {
    return *windowsSlot();
}

} // namespace bw::report
