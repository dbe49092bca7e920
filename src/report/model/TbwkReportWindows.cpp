// The report's windows: showing prepared pages in a preview (a control the host placed, or a
// preview window), opening the designer, and the progress notifications of long operations.
// The windows themselves come from the program through ReportWindows().
#include "report/model/TbwkReport.h"

#include "core/MessageText.h"
#include "report/model/TbwkCalcContext.h"
#include "report/persist/Resources.h"

#include <QTimer>

namespace bw::report {

void TbwkReport::ShowReport(bool clearLastReport) {
    if (clearLastReport)
        if (TbwkReportRunner* runner = ReportRunner())
            runner->ClearPreparedPages(*this);
    if (OldStyleProgress) {
        if (PrepareReport(false))
            ShowPreparedReport();
        return;
    }
    timer_->start();
    ShowPreparedReport();
    // Without any preview (no window registered, no control) nothing would run the timer's
    // loop: the pages are prepared now. A modal preview stops the timer when it closes.
    if (timer_->isActive() && !previewWindow_ && !preview_) {
        timer_->stop();
        PrepareReport(false);
    }
}

void TbwkReport::ShowPreparedReport() {
    previewWindow_ = nullptr;
    if (preview_) {
        preview_->Connect(this);
        preview_->Refresh();
        return;
    }
    std::unique_ptr<TbwkPreviewWindow> window = ReportWindows().CreatePreviewWindow(*this);
    if (!window)
        return;
    previewWindow_ = window.get();
    if (TbwkCustomPreview* control = window->Control()) {
        control->Connect(this);
        preview_ = control;
    }
    window->Initialise();
    if (OnPreview)
        OnPreview(*this);
    if (PreviewOptions.Maximized)
        window->KeepStoredPosition();
    if (PreviewOptions.Modal) {
        window->ShowModal();
        if (OnClosePreview)
            OnClosePreview(window.get());
        if (timer_)
            timer_->stop(); // closed before preparation began
        preview_ = nullptr;
        previewWindow_ = nullptr;
        return; // the window is freed here
    }
    TbwkPreviewWindow* raw = window.release(); // frees itself when closed
    Ref<TbwkReport> self(this);
    raw->ShowNonModal(!PreviewOptions.MDIChild, [self, raw] {
        if (!self)
            return;
        if (self->OnClosePreview)
            self->OnClosePreview(raw);
        if (self->previewWindow_ == raw) {
            self->previewWindow_ = nullptr;
            self->preview_ = nullptr;
        }
    });
}

void TbwkReport::DesignReport(bool modal, bool mdiChild) {
    if (designerOpen_)
        return;
    std::unique_ptr<TbwkDesignerWindow> window =
        ReportWindows().CreateDesignerWindow(*this, mdiChild, false);
    if (!window)
        return; // no designer is part of the program
    // The designer edits the objects the script knows: its registrations go.
    calc_->ResetScript();
    if (TbwkReportRunner* runner = ReportRunner())
        runner->ResetScript(*this);
    Modified = false;
    designerOpen_ = true;
    window->PostInitialisation();
    if (modal) {
        window->ShowModal();
        window.reset();
        designerOpen_ = false;
        ReportWindows().ProcessEvents();
        return;
    }
    Ref<TbwkReport> self(this);
    window.release()->ShowNonModal([self] {
        if (self)
            self->designerOpen_ = false;
    });
}

bool TbwkReport::DesignPreviewPage() {
    if (designerOpen_)
        return false;
    std::unique_ptr<TbwkDesignerWindow> window =
        ReportWindows().CreateDesignerWindow(*this, false, true);
    if (!window)
        return false;
    designerOpen_ = true;
    window->ShowModal();
    window.reset();
    designerOpen_ = false;
    return Modified;
}

void TbwkReport::ProgressStart(TbwkProgressType type) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgressStart)
        OnProgressStart(*this, type, 0);
    if ((OldStyleProgress || type != ptRunning) && ShowProgress)
        progressWindow_ = ReportWindows().CreateProgressWindow(*this);
    if (type == ptRunning && preview_)
        preview_->ProgressStarted();
    ReportWindows().ProcessEvents();
}

void TbwkReport::Progress(TbwkProgressType type, int page) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgress)
        OnProgress(*this, type, page);
    if (progressWindow_) {
        const char* name = "prRunning";
        if (type == ptExporting)
            name = "prExporting";
        else if (type == ptPrinting)
            name = "prPrinting";
        else if (ReportRunner() && ReportRunner()->FirstPass(*this))
            name = "prRunningFirst";
        progressWindow_->SetText(
            FillMessage(Resources().Get(QString::fromLatin1(name)), QString::number(page)));
        if (progressWindow_->Cancelled())
            SetTerminated(true);
    }
    if (type == ptRunning && preview_)
        preview_->ProgressStep(page);
    ReportWindows().ProcessEvents();
}

void TbwkReport::ProgressStop(TbwkProgressType type) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgressStop)
        OnProgressStop(*this, type, 0);
    progressWindow_.reset();
    if (preview_)
        preview_->ProgressStopped();
    ReportWindows().ProcessEvents();
}

} // namespace bw::report
