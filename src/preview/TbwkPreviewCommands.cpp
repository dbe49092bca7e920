// The preview's commands on the prepared report: print, export, save, load, page settings,
// adding and deleting pages, clearing, cancelling, and the text search.
#include "preview/TbwkPreview.h"

#include "core/Error.h"
#include "platform/UiServices.h"
#include "preview/PreviewTextSearch.h"
#include "preview/TbwkPreviewWorkspace.h"
#include "report/model/TbwkPage.h"
#include "report/pages/ExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace bw::preview {

using namespace bw::report;

namespace {

// The filter pairs a caption from the resources with the .bwp pattern, in the "caption|pattern"
// form that platform::ui().askFileName takes here.
QString preparedReportFilter() {
    return Resources().Get(QStringLiteral("clBWPfiles")) + QStringLiteral(" (*.bwp)|*.bwp");
}

// Asks for a prepared-report file; empty when the question was cancelled.
QString askPreparedReportFile(platform::FileDialogKind kind) {
    QString name;
    if (!platform::ui().askFileName(kind, QString(), preparedReportFilter(), name))
        return {};
    return name;
}

} // namespace

// Refuses while the report runs or when no report is attached, like every command in this file
// except Cancel.
void TbwkPreview::Print() {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    // The store counts the page shown from 0.
    pages->CurrentPreviewPage = pageNo_ - 1;
    // Unlock runs however the store's Print ends, also when it throws, so the control is not left
    // locked after printing.
    const auto unlock = qScopeGuard([this] { Unlock(); });
    pages->Print();
}

void TbwkPreview::Export(TbwkExportFilter& filter) {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    // The store gets the page shown as a 0-based index, as in Print, before the filter runs.
    pages->CurrentPreviewPage = pageNo_ - 1;
    const auto unlock = qScopeGuard([this] { Unlock(); });
    pages->Export(filter);
}

void TbwkPreview::SaveToFile() {
    if (running_ || !Pages())
        return;
    const QString name = askPreparedReportFile(platform::FileDialogKind::Save);
    if (name.isEmpty())
        return;
    // The view is drawn once more before the overload's Lock stops painting.
    workspace_->DrawPages(false);
    // Whatever extension was typed becomes .bwp: "C:/out/report.txt" gives "C:/out/report.bwp",
    // and because completeBaseName drops only the last suffix, "a.b.txt" gives "a.b.bwp".
    const QFileInfo file(name);
    SaveToFile(file.dir().filePath(file.completeBaseName() + QStringLiteral(".bwp")));
}

void TbwkPreview::SaveToFile(const QString& fileName) {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    // Painting and rebuilding stop while the store writes; the guard unlocks also when the save
    // throws.
    Lock();
    ShowMessage(Resources().Get(QStringLiteral("clSaving")));
    const auto unlock = qScopeGuard([this] { Unlock(); });
    pages->SaveToFile(fileName);
}

void TbwkPreview::LoadFromFile() {
    if (running_ || !Pages())
        return;
    const QString name = askPreparedReportFile(platform::FileDialogKind::Open);
    if (!name.isEmpty())
        LoadFromFile(name);
}

void TbwkPreview::LoadFromFile(const QString& fileName) {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    Lock();
    ShowMessage(Resources().Get(QStringLiteral("clLoading")));
    // Also after a failed load the view starts again at page 1 with the outline rebuilt.
    const auto reset = qScopeGuard([this] {
        // The page number is set on the control and on both workspaces directly, so the unlocked
        // view starts on page 1; SetPageNo then scrolls and raises OnPageChanged, and
        // ControlsChanged lets the window re-enable buttons for the new page count.
        pageNo_ = workspace_->PageNo = thumbnails_->PageNo = 1;
        UpdateOutline();
        Unlock();
        SetPageNo(1);
        emit ControlsChanged();
    });
    pages->LoadFromFile(fileName, false);
}

void TbwkPreview::PageSetup() {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages || !PageSettingsDialog)
        return;
    // The page shown, as a 0-based index; with no such page the dialog is not shown.
    TbwkReportPage* page = pages->GetPage(pageNo_ - 1);
    if (!page)
        return;
    // The dialog edits a copy: a cancelled dialog changes nothing.
    TbwkReport scratch;
    // The scratch report owns the copied page and takes it with it when the method returns, after
    // ApplyPageSettings has read it.
    TbwkReportPage edited(&scratch);
    CopyPublishedProperties(*page, edited);
    // The dialog may change the scope; a confirmed dialog applies to the page shown unless it
    // does.
    TbwkPageSettingsScope scope = TbwkPageSettingsScope::CurrentPage;
    if (PageSettingsDialog(edited, scope))
        ApplyPageSettings(edited, scope);
}

void TbwkPreview::ApplyPageSettings(const TbwkReportPage& edited, TbwkPageSettingsScope scope) {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    // Every template page that is a TbwkReportPage gets the edited paper and margins;
    // PrepareReport then builds the prepared pages anew from the templates.
    if (scope == TbwkPageSettingsScope::AllPages) {
        for (int i = 0; i < report_->PagesCount(); ++i) {
            auto* page = dynamic_cast<TbwkReportPage*>(report_->Pages(i));
            if (!page)
                continue;
            page->SetOrientation(edited.Orientation());
            page->SetPaperWidth(edited.PaperWidth());
            page->SetPaperHeight(edited.PaperHeight());
            page->SetPaperSize(edited.PaperSize());
            page->LeftMargin = edited.LeftMargin;
            page->TopMargin = edited.TopMargin;
            page->RightMargin = edited.RightMargin;
            page->BottomMargin = edited.BottomMargin;
        }
        report_->PrepareReport(true);
        return;
    }
    TbwkReportPage* page = pages->GetPage(pageNo_ - 1);
    if (!page)
        return;
    // The prepared page is changed and written back into the store at the same index while the
    // control is locked, so no painting sees it half changed.
    runLocked([&] {
        // The prepared page with its objects, only its settings changed.
        page->SetOrientation(edited.Orientation());
        page->SetPaperWidth(edited.PaperWidth());
        page->SetPaperHeight(edited.PaperHeight());
        page->SetPaperSize(edited.PaperSize());
        page->LeftMargin = edited.LeftMargin;
        page->TopMargin = edited.TopMargin;
        page->RightMargin = edited.RightMargin;
        page->BottomMargin = edited.BottomMargin;
        pages->ModifyPage(pageNo_ - 1, *page);
    });
}

void TbwkPreview::AddPage() {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    pages->AddEmptyPage(pageNo_ - 1);
    // The page lists are rebuilt for the new count before SetPageNo scrolls to the page number
    // again.
    UpdatePages();
    SetPageNo(pageNo_);
}

void TbwkPreview::DeletePage() {
    TbwkPreviewPages* pages = Pages();
    if (running_ || !pages)
        return;
    pages->DeletePage(pageNo_ - 1);
    // When the page number now reaches the count it steps back one, never below 1: with 5 pages on
    // page 5, deleting leaves 4 pages and page 4.
    if (pageNo_ >= PageCount())
        pageNo_ = workspace_->PageNo = thumbnails_->PageNo = std::max(1, pageNo_ - 1);
    UpdatePages();
    // The page number may stand past the end when the last page went.
    SetPageNo(pageNo_);
}

void TbwkPreview::clearView() {
    QScopedValueRollback guard(settingPage_, true); // emptied ranges are no page change
    workspace_->ClearPages();
    thumbnails_->ClearPages();
    UpdateOutline();
    pageNo_ = workspace_->PageNo = thumbnails_->PageNo = 1;
    // The scroll ranges go to zero; the thumbnail strip's only while it is shown.
    workspace_->SetHorzRange(0);
    workspace_->SetVertRange(0);
    if (thumbnailVisible_) {
        thumbnails_->SetHorzRange(0);
        thumbnails_->SetVertRange(0);
    }
    workspace_->DrawPages(false);
    thumbnails_->DrawPages(false);
}

void TbwkPreview::Clear() {
    TbwkPreviewPages* pages = Pages();
    // Without a store the view is still emptied; only a running report blocks clearing.
    if (running_)
        return;
    if (pages)
        runLocked([pages] { pages->Clear(); });
    clearView();
    emit ControlsChanged();
}

void TbwkPreview::Cancel() {
    // Only sets the report's terminated flag; nothing else changes here.
    if (report_ && running_)
        report_->SetTerminated(true);
}

// ---- search --------------------------------------------------------------------------------

void TbwkPreview::Find() {
    if (running_ || !Pages())
        return;
    TbwkSearchRequest request;
    request.text = SearchState().text; // the boxes start unticked every time
    bool confirmed = false;
    // Without a SearchDialog a line of text is asked for with resource captions; the case and
    // from-top options then stay at their defaults.
    if (SearchDialog)
        confirmed = SearchDialog(request);
    else
        confirmed = platform::ui().inputText(Resources().Get(QStringLiteral("300")),
                                             Resources().Get(QStringLiteral("301")), request.text);
    if (confirmed)
        Find(request);
    // Set also when the question was cancelled, so FindNext can repeat with the text kept in
    // SearchState.
    findNextAllowed_ = true;
}

void TbwkPreview::Find(const TbwkSearchRequest& request) {
    if (running_ || !Pages())
        return;
    TbwkSearchState& state = SearchState();
    state.text = request.text;
    state.caseSensitive = request.caseSensitive;
    // A new search forgets the last match; the cursor starts at page index 0 from the top, else at
    // the page shown: on page 3 the search starts at index 2, and max keeps page number 0 at index
    // 0.
    state.lastMatched = -1;
    workspace_->SearchCursor().lastFoundPage = request.fromTop ? 0 : std::max(0, pageNo_ - 1);
    workspace_->FindText();
    findNextAllowed_ = true;
}

void TbwkPreview::FindNext() {
    if (running_ || !findNextAllowed_ || !Pages())
        return;
    // The cursor is not reset: FindText goes on from where the previous search left it.
    workspace_->FindText();
}

} // namespace bw::preview
