#pragma once

#include "core/Component.h"
#include "report/model/TbwkReportOptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the report document reaches outside the object model: the engine and the script that
// run a preparation, the preview window, the designer, the progress and password windows and
// the inheritance question. Those live in libraries later in the build order (or in the
// program), so the report calls these interfaces and the program registers implementations at
// start-up. An interface nobody registered is simply absent: "no designer is part of the
// program", no preview window, no password prompt (a protected template then fails).
namespace bw::report {

class TbwkDialogPage;
class TbwkDialogWindow;
class TbwkReport;

enum TbwkProgressType : int { ptRunning, ptExporting, ptPrinting };

// What becomes of a report's objects whose names a template it inherits from has too.
enum class TbwkInheritConflicts { Ask, Drop, Rename };

// What the engine and the script keep for one report: its script run-time, expression cache,
// engine and prepared pages. The runner makes it; the report owns it and frees it first when it
// is destroyed.
class TbwkReportRunState {
public:
    virtual ~TbwkReportRunState() = default;
};

// The engine and the script of one report (the calculation context builds on them).
class TbwkReportRunner {
public:
    virtual ~TbwkReportRunner() = default;
    // Registers the report's objects with its script and compiles the script text; throws
    // bw::Exception with the message (clScrError) on a compile error.
    virtual void PrepareScript(TbwkReport& report) = 0;
    // Runs the script's main block when it has statements.
    virtual void RunMainBlock(TbwkReport& report) = 0;
    // Runs the engine; false when it did not finish (cancelled, failed).
    virtual bool RunEngine(TbwkReport& report) = 0;
    // Empties the report's prepared pages.
    virtual void ClearPreparedPages(TbwkReport& report) = 0;
    // Stops a running script (the report's Terminated was set).
    virtual void StopScript(TbwkReport& report) {}
    // Forgets what the script registered for this report (before the designer opens).
    virtual void ResetScript(TbwkReport& report) {}
    // Whether the engine is in the first of two passes (progress texts).
    virtual bool FirstPass(const TbwkReport& report) const { return false; }
};

// A preview control the report shows its pages in (embedded, or the preview window's own).
class TbwkCustomPreview : public bw::Component {
public:
    using bw::Component::Component;
    // Links the control to the report and its prepared pages; none detaches it.
    virtual void Connect(TbwkReport* report) = 0;
    // Shows the prepared pages as they are now.
    virtual void Refresh() {}
    // While locked the control neither paints nor handles the mouse: the prepared pages are
    // being replaced or edited. Unlock shows the pages again.
    virtual void Lock() {}
    virtual void Unlock() {}
    // A preparation starts, has begun its page pageNo (1-based), ends. Pages appear while the
    // engine still prepares: the step lets the control add the page before the report lets
    // pending window messages run.
    virtual void ProgressStarted() {}
    virtual void ProgressStep(int pageNo) {}
    virtual void ProgressStopped() {}
};

// The preview window (preview library).
class TbwkPreviewWindow {
public:
    virtual ~TbwkPreviewWindow() = default;
    // The window's own preview control, which the report attaches to itself.
    virtual TbwkCustomPreview* Control() = 0;
    virtual void Initialise() {}
    // Keep the window's own stored position (PreviewOptions.Maximized).
    virtual void KeepStoredPosition() {}
    // Runs the window modally; the report frees it afterwards.
    virtual void ShowModal() = 0;
    // Shows it and returns; the window frees itself when closed and calls closed first.
    virtual void ShowNonModal(bool ownTaskbarButton, std::function<void()> closed) = 0;
    virtual void Close() = 0;
};

// The designer window (designer library).
class TbwkDesignerWindow {
public:
    virtual ~TbwkDesignerWindow() = default;
    // The initialisation message of a normal design session.
    virtual void PostInitialisation() {}
    virtual void ShowModal() = 0;
    // Shows it and returns; closed runs when the window has gone.
    virtual void ShowNonModal(std::function<void()> closed) = 0;
};

// A progress window (preview library).
class TbwkProgressWindow {
public:
    virtual ~TbwkProgressWindow() = default;
    virtual void SetText(const QString& text) = 0;
    virtual bool Cancelled() const = 0;
};

// The window services of the report; one process-wide registration.
class TbwkReportWindows {
public:
    virtual ~TbwkReportWindows() = default;
    virtual std::unique_ptr<TbwkPreviewWindow> CreatePreviewWindow(TbwkReport& report) {
        return nullptr;
    }
    // None: no designer is part of the program.
    virtual std::unique_ptr<TbwkDesignerWindow>
    CreateDesignerWindow(TbwkReport& report, bool mdiChild, bool editPreparedPage) {
        return nullptr;
    }
    virtual std::unique_ptr<TbwkProgressWindow> CreateProgressWindow(TbwkReport& report) {
        return nullptr;
    }
    // The print dialog: false when cancelled. It may change the duplex mode and name a file to
    // print into. Without a dialog (a command line) the job goes on as set.
    virtual bool RunPrintDialog(TbwkReport& report, TbwkDuplexMode& duplex, QString& printFile) {
        return true;
    }
    // The password dialog; nothing for a cancelled prompt (or none available).
    virtual std::optional<QString> AskPassword(TbwkReport& report) { return std::nullopt; }
    // The inheritance conflict question: Drop or Rename the duplicates; nothing when cancelled.
    virtual std::optional<TbwkInheritConflicts> AskInheritanceConflict(TbwkReport& report);
    // The window of a new dialog page. threadSafe: the report runs in thread-safe mode, so the
    // window is built with the platform's defaults instead of its stored layout. The default is
    // a windowless stand-in (TbwkWindowlessDialog).
    virtual std::unique_ptr<TbwkDialogWindow> CreateDialogWindow(TbwkDialogPage& page,
                                                                 bool threadSafe);
    // Lets pending window messages run (progress notifications).
    virtual void ProcessEvents() {}
};

// Registration, at start-up (tests register their own and restore the previous ones).
std::unique_ptr<TbwkReportRunner> SetReportRunner(std::unique_ptr<TbwkReportRunner> runner);
TbwkReportRunner* ReportRunner();
std::unique_ptr<TbwkReportWindows> SetReportWindows(std::unique_ptr<TbwkReportWindows> windows);
// The registered windows, or a default that has none of them.
TbwkReportWindows& ReportWindows();

} // namespace bw::report
