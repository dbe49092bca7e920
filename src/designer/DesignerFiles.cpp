// The designer window's file lifecycle: a new report, opening and saving, the question about
// unsaved changes, and showing and closing the window.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/Numbers.h"
#include "designer/TbwkDesigner.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::bw01cm;
using bw::platform::ui;
using R = TbwkDesignerRestriction;

// ---- files

bool TbwkDesignerForm::SaveChangesFirst() {
    // An unmodified report needs no question. Yes returns the save's result, No returns true, and
    // Cancel or closing the box returns false.
    if (!Modified())
        return true;
    const QString question = res("dsSaveChangesTo") + u' ' + fileTitle() + u'?';
    switch (ui().messageBox(question, windowTitle(), bw::platform::MessageIcon::Question,
                            bw::platform::Yes | bw::platform::No | bw::platform::Cancel)) {
    case bw::platform::Yes:
        return Save(false);
    case bw::platform::No:
        return true;
    default:
        return false;
    }
}

void TbwkDesignerForm::NewReport() {
    // The report is only cleared after the user has saved it or agreed to drop it.
    if (restricted(int(R::drDontCreateReport)) || !SaveChangesFirst())
        return;
    const DesignerLock lock(*this);
    report_.Clear();
    report_.FileName.clear();
    report_.ScriptLanguage = designer_.DefaultScriptLanguage;
    // The data page is created before the first report page, so it comes first among the report's
    // children.
    auto* data = new TbwkDataPage(&report_);
    data->SetParent(&report_);
    data->SetName(QStringLiteral("Data"));
    auto* page = new TbwkReportPage(&report_);
    page->SetParent(&report_);
    page->SetName(QStringLiteral("Page1"));
    designer_.ApplyPageDefaults(*page);
    // The bands span the page's printable width, which is the paper width less both margins,
    // scaled by bw01cm.
    const double width =
        (page->PaperWidth() - page->LeftMargin - page->RightMargin) * bw::numbers::bw01cm;
    const auto addBand = [&](TbwkBand* band, const char* name, double top, double height) {
        band->SetParent(page);
        band->SetName(QString::fromLatin1(name));
        band->SetBounds(0, top, width, height);
        return band;
    };
    // The three bands start at tops 20, 100 and 160, so they do not overlap with the heights
    // given.
    addBand(new TbwkReportTitle(&report_), "ReportTitle1", 20, 40);
    addBand(new TbwkMasterData(&report_), "MasterData1", 100, 20);
    TbwkBand* footer = addBand(new TbwkPageFooter(&report_), "PageFooter1", 160, 20);
    auto* memo = new TbwkMemoView(&report_);
    memo->SetParent(footer);
    memo->SetName(QStringLiteral("Memo1"));
    // The page number memo is 100 wide and sits at the footer's right edge.
    memo->SetBounds(width - 100, 0, 100, 18.89765);
    memo->SetObjectText(QStringLiteral("[Page#]"));
    ReloadReport();
}

void TbwkDesignerForm::Open() {
    if (restricted(int(R::drDontLoadReport)))
        return;
    // With a host load handler, the views are reloaded whether or not it loads a report.
    if (designer_.OnLoadReport) {
        if (!SaveChangesFirst())
            return;
        const DesignerLock lock(*this);
        if (designer_.OnLoadReport(*this)) {
            ReloadReport();
            return;
        }
        ReloadReport();
        return;
    }
    // The file dialog starts in OpenDir, or else in the directory of the current file.
    QString fileName = designer_.OpenDir.isEmpty() ? QFileInfo(report_.FileName).absolutePath()
                                                   : designer_.OpenDir;
    if (!ui().askFileName(bw::platform::FileDialogKind::Open, windowTitle(), res("dsRepFilter"),
                          fileName))
        return;
    OpenFile(fileName);
}

bool TbwkDesignerForm::OpenFile(const QString& fileName) {
    if (restricted(int(R::drDontLoadReport)) || !SaveChangesFirst())
        return false;
    const DesignerLock lock(*this);
    // Loading runs in silent mode. The guard restores the previous mode on every exit, an
    // exception included.
    const TbwkSilentMode silent = report_.EngineOptions.NewSilentMode;
    report_.EngineOptions.NewSilentMode = simSilent;
    const auto restoreSilent = qScopeGuard([&] { report_.EngineOptions.NewSilentMode = silent; });
    bool loaded = false;
    try {
        // A load that reports errors counts as failed even when LoadFromFile returns true.
        loaded = report_.LoadFromFile(fileName) && report_.Errors().isEmpty();
    } catch (const std::exception&) {
        loaded = false;
    }
    // A failed load leaves an empty, unnamed report rather than a half-loaded one.
    if (!loaded) {
        ui().showError(res("dsCantLoad"));
        report_.Clear();
        report_.FileName.clear();
    }
    ReloadReport();
    return loaded;
}

bool TbwkDesignerForm::Save(bool saveAs) {
    if (restricted(int(R::drDontSaveReport)))
        return false;
    takeScript();
    // LastChange is stamped before the host's handler or the file save sees the report.
    report_.ReportOptions.LastChange = CurrentDateTimeValue();
    if (designer_.OnSaveReport) {
        if (!designer_.OnSaveReport(*this, saveAs))
            return false;
    } else {
        QString fileName = report_.FileName;
        if (saveAs || fileName.isEmpty()) {
            // An unnamed report's dialog starts in SaveDir when one is set.
            if (fileName.isEmpty() && !designer_.SaveDir.isEmpty())
                fileName = designer_.SaveDir + u'/';
            if (!ui().askFileName(bw::platform::FileDialogKind::Save, windowTitle(),
                                  res("dsRepFilter"), fileName))
                return false;
            // A name without an extension gets the designer's template extension.
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += u'.' + designer_.TemplatesExt;
        }
        // If the save fails, the report keeps its old file name and stays modified.
        if (!platform::Guarded([&] { report_.SaveToFile(fileName); }))
            return false;
        report_.FileName = fileName;
    }
    settings_.AddRecentFile(report_.FileName);
    updateRecentMenu();
    updateCaption();
    // The saved state becomes the first undo state, and Modified is cleared.
    SetModified(false);
    return true;
}

// ---- showing

void TbwkDesignerForm::PostInitialisation() {
    // The startup screen is deferred to the event loop, so it appears after the window has been
    // set up.
    QTimer::singleShot(0, this, [this] {
        if (settings_.ShowStartup && designer_.OnShowStartupScreen)
            designer_.OnShowStartupScreen(*this);
    });
}

void TbwkDesignerForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (designer_.OnShow)
        designer_.OnShow(*this);
}

void TbwkDesignerForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The local loop runs until closeEvent accepts a close and calls OnClosed.
    OnClosed = [&loop] { loop.quit(); };
    show();
    loop.exec();
    OnClosed = nullptr;
}

void TbwkDesignerForm::ShowNonModal(std::function<void()> closed) {
    // The window deletes itself once a close is accepted; closed_ is called from closeEvent just
    // before that happens.
    setAttribute(Qt::WA_DeleteOnClose);
    closed_ = std::move(closed);
    show();
}

TbwkCloseDecision TbwkDesignerForm::QueryClose() {
    takeScript();
    // Closing goes ahead without a question when nothing changed, when the host turns the question
    // off, or when saving is restricted.
    if (!modified_ || !designer_.CloseQuery ||
        restricted(int(TbwkDesignerRestriction::drDontSaveReport)))
        return TbwkCloseDecision::Close;
    const bool page = target_ == TbwkDesignTarget::PreparedPage;
    const QString question =
        page ? res("dsSavePreviewChanges") : res("dsSaveChangesTo") + u' ' + fileTitle() + u'?';
    switch (ui().messageBox(question, windowTitle(), bw::platform::MessageIcon::Question,
                            bw::platform::Yes | bw::platform::No | bw::platform::Cancel)) {
    case bw::platform::Yes:
        // The edited page goes back to the preview, which stores it.
        if (page)
            return TbwkCloseDecision::Close;
        return Save(false) ? TbwkCloseDecision::Close : TbwkCloseDecision::Stay;
    case bw::platform::No:
        // A prepared page's changes are dropped: the preview keeps the page as it was.
        if (page)
            modified_ = false;
        return TbwkCloseDecision::Close;
    default:
        return TbwkCloseDecision::Stay;
    }
}

void TbwkDesignerForm::closeEvent(QCloseEvent* event) {
    // Once a close has been accepted, further close events pass without any question.
    if (closing_) {
        event->accept();
        return;
    }
    // A pending inspector edit is committed first, so it counts towards the modified check.
    d_->inspector->CommitEdit();
    // A run in the debugger is stopped instead: the report comes back whole once it unwound.
    if (d_->debugger->State() != TbwkDebugState::Idle) {
        d_->debugger->Stop();
        event->ignore();
        return;
    }
    if (QueryClose() == TbwkCloseDecision::Stay) {
        event->ignore();
        return;
    }
    closing_ = true;
    saveSettings();
    // The report's Modified flag takes the window's. For a prepared page, answering No has already
    // cleared it.
    report_.Modified = modified_;
    d_->workspace->ClearObjects();
    event->accept();
    // The callback for non-modal use runs before the callback for modal use.
    if (closed_)
        closed_();
    if (OnClosed)
        OnClosed();
}

} // namespace bw::designer
