// The designer window's commands: preview, undo, the clipboard, bands, inserting, ordering and
// the alignment palette.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "designer/TbwkClipboard.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkScrollBox.h"
#include "designer/TbwkUndoBuffer.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkSearchDialog.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::roundTo8Decimals;
using bw::platform::ui;
using R = TbwkDesignerRestriction;

namespace {

// True for a TbwkBand or any of its subclasses; a null pointer gives false, so the parent of a
// parentless object can be passed in.
bool isBandLike(const TbwkComponent* c) {
    return dynamic_cast<const TbwkBand*>(c) != nullptr;
}

} // namespace

// ---- preview

void TbwkDesignerForm::Preview() {
    if (restricted(int(R::drDontPreviewReport)))
        return;
    // While a script is stopped in the debugger the run goes on instead.
    if (d_->debugger->State() == TbwkDebugState::Paused) {
        d_->debugger->Run();
        return;
    }
    takeScript();
    // A script that fails to compile stops the preview before anything is saved or run; the
    // report's errors are shown one per line.
    if (!report_.PrepareScript()) {
        showCompileError();
        ui().showError(report_.Errors().join(u'\n'));
        return;
    }
    // The run may change anything (scripts move and hide objects): the template comes back
    // exactly as it was afterwards.
    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        report_.SaveToStream(buffer);
    }
    // The page is kept by its position and the selection by names, because the reload below
    // replaces every object; -1 stands for the code tab.
    int pageIndex = currentPage_ ? int(report_.Objects().indexOf(currentPage_)) : -1;
    const QStringList selected = selectedNames();
    const QPoint scroll(d_->scrollBox->horizontalScrollBar()->value(),
                        d_->scrollBox->verticalScrollBar()->value());
    // The host's Modal and MDIChild options and its preview control are saved here and put back
    // after the reload. During the run the preview is modal, outside an MDI frame and without the
    // attached control.
    const bool modal = report_.PreviewOptions.Modal, mdi = report_.PreviewOptions.MDIChild;
    TbwkCustomPreview* control = report_.Preview();
    report_.PreviewOptions.Modal = true;
    report_.PreviewOptions.MDIChild = false;
    report_.SetPreview(nullptr);
    // The views stay locked through the run and the reload. They are unlocked when the function
    // returns, even if an exception other than std::exception leaves ShowReport.
    const DesignerLock lock(*this);
    try {
        report_.ShowReport();
    } catch (const std::exception&) {
        // Errors of the run were the preview's to show; the template is restored regardless.
    }
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::ReadOnly);
        report_.ReloadFromStream(buffer);
    }
    report_.PreviewOptions.Modal = modal;
    report_.PreviewOptions.MDIChild = mdi;
    report_.SetPreview(control);
    // An index that is out of range after the reload selects no page, which shows the code tab.
    showReloadedPage(pageIndex, selected);
    d_->scrollBox->horizontalScrollBar()->setValue(scroll.x());
    d_->scrollBox->verticalScrollBar()->setValue(scroll.y());
}

// ---- undo

void TbwkDesignerForm::Undo() {
    // On the code tab, undo goes to the code editor's own history.
    if (!currentPage_) {
        d_->code->Undo();
        return;
    }
    // The newest undo state is the current one, so at least two are needed before there is an
    // earlier state to go back to.
    if (undo_->UndoCount() < 2)
        return;
    takeScript();
    const int pageIndex = int(report_.Objects().indexOf(currentPage_));
    const QStringList selected = selectedNames();
    const QPoint scroll(d_->scrollBox->horizontalScrollBar()->value(),
                        d_->scrollBox->verticalScrollBar()->value());
    const DesignerLock lock(*this);
    // A prepared page is restored into a fresh page object that replaces the old one. The old
    // page's state is added to the redo list before it is deleted.
    if (target_ == TbwkDesignTarget::PreparedPage) {
        undo_->AddRedo(undoTarget());
        undo_->GetUndo(*replacePreparedPage());
    } else {
        // The current state goes to the redo list before the undo state overwrites the report, so
        // Redo can bring it back.
        undo_->AddRedo(report_);
        undo_->GetUndo(report_);
    }
    showRestoredState(pageIndex, selected);
    d_->scrollBox->horizontalScrollBar()->setValue(scroll.x());
    d_->scrollBox->verticalScrollBar()->setValue(scroll.y());
}

// Creates a page of the same class as the undo target, parents it to the report, deletes the old
// page, and puts the new page first among the report's children. The undo target must be a page,
// as the assert checks.
TbwkPage* TbwkDesignerForm::replacePreparedPage() {
    auto* old = dynamic_cast<TbwkPage*>(&undoTarget());
    Q_ASSERT(old);
    auto* fresh = static_cast<TbwkPage*>(old->classInfo()->Create(&report_));
    fresh->SetParent(&report_);
    const QString name = old->Name();
    delete old;
    report_.MoveChild(fresh, 0);
    // The name is given only after the old page is deleted, so the two pages never carry the same
    // name at once.
    fresh->SetName(name);
    return fresh;
}

// The flags are set directly rather than through SetModified. SetModified(true) would record yet
// another undo state for a state that came out of the buffer.
void TbwkDesignerForm::showRestoredState(int pageIndex, const QStringList& selected) {
    loadScriptIntoEditor();
    showReloadedPage(pageIndex, selected);
    modified_ = true;
    report_.Modified = true;
    updateCommands();
}

QStringList TbwkDesignerForm::selectedNames() const {
    QStringList names;
    // When the page itself is selected, no names are kept, so nothing but the page is selected
    // afterwards.
    if (!d_->workspace->PageSelected())
        for (const TbwkComponent* c : d_->workspace->Selection())
            names.append(c->Name());
    return names;
}

void TbwkDesignerForm::showReloadedPage(int pageIndex, const QStringList& selected) {
    rebuildTabs();
    // If the object at the saved index is not a page, the cast gives null and the code tab is
    // shown.
    SetCurrentPage(pageIndex >= 0 && pageIndex < report_.Objects().size()
                       ? dynamic_cast<TbwkPage*>(report_.Objects()[pageIndex])
                       : nullptr);
    d_->inspector->Unlock();
    d_->dataTree->Rebuild();
    if (!currentPage_)
        return;
    // The objects of the old tree are gone: the same names in the new one are selected.
    QList<TbwkComponent*> objects;
    // Names that no longer exist in the restored tree are skipped, so the selection may shrink.
    for (const QString& name : selected)
        if (TbwkComponent* c = report_.FindObject(name))
            objects.append(c);
    d_->workspace->Select(objects);
}

void TbwkDesignerForm::Redo() {
    if (!currentPage_ || undo_->RedoCount() == 0)
        return;
    takeScript();
    const int pageIndex = int(report_.Objects().indexOf(currentPage_));
    const QStringList selected = selectedNames();
    const DesignerLock lock(*this);
    // The fresh page must exist before GetRedo fills it in. AddUndo then records the redone state
    // as the newest undo state, which Undo's count check relies on.
    if (target_ == TbwkDesignTarget::PreparedPage) {
        TbwkPage* fresh = replacePreparedPage();
        undo_->GetRedo(*fresh);
        undo_->AddUndo(*fresh);
    } else {
        undo_->GetRedo(report_);
        undo_->AddUndo(report_);
    }
    showRestoredState(pageIndex, selected);
}

// ---- clipboard and selection

void TbwkDesignerForm::Copy() {
    if (!currentPage_) {
        d_->code->Copy();
        return;
    }
    // A selected page is never put on the clipboard.
    if (d_->workspace->PageSelected())
        return;
    clipboard_->Copy(*currentPage_, d_->workspace->Selection());
    updateCommands();
}

void TbwkDesignerForm::Cut() {
    if (!currentPage_) {
        d_->code->Cut();
        return;
    }
    if (d_->workspace->PageSelected())
        return;
    // Deletion follows only the copy, and it uses the same checks as DeleteSelection.
    Copy();
    DeleteSelection();
}

void TbwkDesignerForm::Paste() {
    if (!currentPage_) {
        d_->code->Paste();
        return;
    }
    // On a prepared page, pasted names are made unique against the whole tree; in a template, only
    // against the objects the report owns.
    const TbwkClipboard::Pasted pasted = clipboard_->Paste(
        *currentPage_, target_ == TbwkDesignTarget::PreparedPage ? TbwkNameScope::WholeTree
                                                                 : TbwkNameScope::Owned);
    // Pasted objects are re-parented to whatever band lies under their position.
    d_->workspace->AdjustBands(TbwkReparent::ByPosition);
    d_->workspace->Select(pasted.onPage);
    if (pasted.objects.isEmpty())
        return;
    d_->workspace->setFocus();
    // The class of the first pasted object decides. Dialog components are only marked as modified;
    // anything else starts a move that places the pasted objects.
    if (pasted.objects.first()->classInfo()->InheritsFrom(QStringLiteral("TbwkDialogComponent")))
        SetModified(true);
    else
        d_->workspace->StartPasteMove();
}

void TbwkDesignerForm::DeleteSelection() {
    if (!currentPage_ || d_->workspace->PageSelected())
        return;
    d_->workspace->DeleteObjects(); // reports the change through the workspace
}

void TbwkDesignerForm::DeletePage() {
    // Data pages are never deleted, and neither is a page while the host restricts deleting pages.
    if (restricted(int(R::drDontDeletePage)) || !currentPage_ ||
        currentPage_->classInfo()->HasFlag(kClassDataPage))
        return;
    TbwkPage* page = currentPage_;
    {
        const DesignerLock lock(*this);
        // A report page's subreport is deleted before the page itself.
        if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page))
            delete reportPage->Subreport();
        delete page;
        rebuildTabs();
        // The next page shown is the first page that is not a data page, or none (the code tab)
        // when only data pages remain.
        TbwkPage* next = nullptr;
        for (TbwkComponent* c : report_.Objects()) {
            auto* p = dynamic_cast<TbwkPage*>(c);
            if (p && !p->classInfo()->HasFlag(kClassDataPage)) {
                next = p;
                break;
            }
        }
        SetCurrentPage(next);
    }
    // The change is recorded only after the lock is released and the tabs show the new page.
    SetModified(true);
}

void TbwkDesignerForm::SelectAll() {
    if (!currentPage_) {
        d_->code->SelectAll();
        return;
    }
    // Inside a band (the single selection or its parent) only that band's objects.
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    TbwkComponent* band = nullptr;
    if (selection.size() == 1 && !d_->workspace->PageSelected()) {
        TbwkComponent* one = selection.first();
        // For example, a memo alone in MasterData1 selects every object of MasterData1; a selected
        // band selects its own objects.
        band = isBandLike(one) ? one : isBandLike(one->Parent()) ? one->Parent() : nullptr;
    }
    if (!band) {
        d_->workspace->SelectAll();
        return;
    }
    d_->workspace->Select(band->Objects());
}

void TbwkDesignerForm::BringToFront() {
    for (TbwkComponent* c : d_->workspace->Selection()) {
        if (c == currentPage_ || !c->Parent() || (c->Restrictions() & rfDontMove))
            continue;
        // Moving an object to its parent's last index puts it after all its siblings; the page,
        // parentless objects and objects that may not move are left where they are.
        c->Parent()->MoveChild(c, int(c->Parent()->Objects().size()) - 1);
    }
    d_->workspace->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
    d_->workspace->update();
}

void TbwkDesignerForm::SendToBack() {
    for (TbwkComponent* c : d_->workspace->Selection()) {
        if (c == currentPage_ || !c->Parent() || (c->Restrictions() & rfDontMove))
            continue;
        c->Parent()->MoveChild(c, 0);
    }
    d_->workspace->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
    d_->workspace->update();
}

void TbwkDesignerForm::Align(TbwkAlignment alignment) {
    QList<TbwkComponent*> objects = d_->workspace->Selection();
    // The page itself is never aligned.
    objects.removeAll(currentPage_);
    const bool centring = alignment == TbwkAlignment::CentreHorizontally ||
                          alignment == TbwkAlignment::CentreVertically;
    // Centring works on a single object; every other alignment needs a reference and at least one
    // more object.
    if (objects.isEmpty() || (!centring && objects.size() < 2))
        return;
    // The reference is the first object of the selection. The spacing modes do not use it.
    const TbwkComponent* reference = objects.first();
    const auto canMove = [](const TbwkComponent* c) { return !(c->Restrictions() & rfDontMove); };
    const auto canSize = [](const TbwkComponent* c) { return !(c->Restrictions() & rfDontSize); };
    // Absolute tops go back into the object's own parent.
    const auto setAbsTop = [](TbwkComponent* c, double absTop) {
        // AbsTop minus Top is the parent's absolute top. With a band at absolute top 100, an
        // absolute top of 130 becomes Top 30. Objects in different bands can therefore line up on
        // the page.
        c->SetTop(roundTo8Decimals(absTop - (c->AbsTop() - c->Top())));
    };
    const bool spacing = alignment == TbwkAlignment::SpaceHorizontally ||
                         alignment == TbwkAlignment::SpaceVertically;
    if (spacing) {
        // Spacing needs at least three objects, because the first and last stay fixed.
        if (objects.size() < 3)
            return;
        const bool horizontal = alignment == TbwkAlignment::SpaceHorizontally;
        // The sort compares rounded positions, and it is stable, so objects at nearly the same
        // place keep their selection order.
        std::stable_sort(objects.begin(), objects.end(),
                         [&](const TbwkComponent* a, const TbwkComponent* b) {
                             return horizontal ? std::round(a->Left()) < std::round(b->Left())
                                               : std::round(a->AbsTop()) < std::round(b->AbsTop());
                         });
        const double first = horizontal ? objects.first()->Left() : objects.first()->AbsTop();
        const double last = horizontal ? objects.last()->Left() : objects.last()->AbsTop();
        // For example, lefts 0, 30 and 100 give a step of 50, so the middle object moves to 50.
        const double step = (last - first) / (objects.size() - 1);
        for (int i = 1; i + 1 < objects.size(); ++i) {
            TbwkComponent* c = objects[i];
            if (!canMove(c))
                continue;
            // Each object is placed from its predecessor's current position. If an object cannot
            // move, the next one is placed one step from where that object stands.
            const double previous = horizontal ? objects[i - 1]->Left() : objects[i - 1]->AbsTop();
            if (horizontal)
                c->SetLeft(roundTo8Decimals(previous + step));
            else
                setAbsTop(c, previous + step);
        }
    } else {
        for (TbwkComponent* c : objects) {
            // The reference is skipped, except when centring, where every object is centred on its
            // own.
            if (c == reference && !centring)
                continue;
            switch (alignment) {
            case TbwkAlignment::Lefts:
                if (canMove(c))
                    c->SetLeft(reference->Left());
                break;
            case TbwkAlignment::Rights:
                // For example, a reference at left 10 and width 100 moves an object of width 40 to
                // left 70.
                if (canMove(c))
                    c->SetLeft(
                        roundTo8Decimals(reference->Left() + reference->Width() - c->Width()));
                break;
            case TbwkAlignment::HorizontalCentres:
                if (canMove(c))
                    c->SetLeft(roundTo8Decimals(reference->Left() + reference->Width() / 2 -
                                                c->Width() / 2));
                break;
            case TbwkAlignment::Tops:
                if (canMove(c))
                    setAbsTop(c, reference->AbsTop());
                break;
            case TbwkAlignment::Bottoms:
                if (canMove(c))
                    setAbsTop(c, reference->AbsTop() + reference->Height() - c->Height());
                break;
            case TbwkAlignment::VerticalCentres:
                if (canMove(c))
                    setAbsTop(c, reference->AbsTop() + reference->Height() / 2 - c->Height() / 2);
                break;
            case TbwkAlignment::SameWidth:
                if (canSize(c))
                    c->SetWidth(reference->Width());
                break;
            case TbwkAlignment::SameHeight:
                if (canSize(c))
                    c->SetHeight(reference->Height());
                break;
            case TbwkAlignment::CentreHorizontally:
            case TbwkAlignment::CentreVertically: {
                if (!canMove(c))
                    break;
                const TbwkComponent* band = isBandLike(c->Parent()) ? c->Parent() : nullptr;
                // Outside a band, vertical centring uses the height of the object's page rectangle
                // from the workspace rather than the object's Height().
                const QRectF area = d_->workspace->PageRect(c);
                if (alignment == TbwkAlignment::CentreHorizontally) {
                    // In a band, the band's own size is used and the result is relative to the
                    // band: a band 200 wide and an object 50 wide give left 75. Elsewhere, the
                    // workspace's size divided by the zoom is used.
                    const double width = band ? band->Width() : d_->workspace->width() / Zoom();
                    c->SetLeft(roundTo8Decimals((width - c->Width()) / 2));
                } else {
                    const double height = band ? band->Height() : d_->workspace->height() / Zoom();
                    if (band)
                        c->SetTop(roundTo8Decimals((height - c->Height()) / 2));
                    else
                        c->SetTop(roundTo8Decimals((height - area.height()) / 2));
                }
                break;
            }
            default:
                break;
            }
        }
    }
    // Moved objects may now lie over another band, so they are re-parented by position.
    d_->workspace->AdjustBands(TbwkReparent::ByPosition);
    d_->workspace->update();
    SetModified(true);
}

void TbwkDesignerForm::DeleteGuides() {
    // Only report pages have guides; on any other page nothing happens and nothing is marked
    // modified.
    if (auto* page = dynamic_cast<TbwkReportPage*>(currentPage_)) {
        page->HGuides.clear();
        page->VGuides.clear();
        d_->workspace->update();
        SetModified(true);
    }
}

// ---- inserting

TbwkComponent* TbwkDesignerForm::InsertBand(const ClassInfo& bandClass) {
    auto* page = dynamic_cast<TbwkReportPage*>(currentPage_);
    // Bands are only inserted on report pages, and null is returned on other pages or when
    // insertion is restricted.
    if (!page || restricted(int(R::drDontInsertObject)))
        return nullptr;
    // Lowest bottom among horizontal bands; vertical bands do not count.
    double lowest = 0;
    for (TbwkComponent* c : page->Objects()) {
        auto* band = dynamic_cast<TbwkBand*>(c);
        if (band && !band->Vertical)
            lowest = std::max(lowest, band->Top() + band->Height());
    }
    const double grid = d_->workspace->GridY();
    // The new band goes below the lowest one, leaving room for its caption and 4 more, snapped to
    // the vertical grid. For example, a bottom of 100, a caption of 20 and a grid of 10 give
    // 124/10 rounded to 12, so a top of 120.
    const double top = std::round((lowest + d_->workspace->CaptionHeight() + 4) / grid) * grid;
    TbwkComponent* band = d_->workspace->InsertObjectAt(
        bandClass, 0, QRectF(0, top, page->Width(), 5 * bw::numbers::bw01cm));
    // The host's insert handler sees the band before the change is recorded.
    if (designer_.OnInsertObject)
        designer_.OnInsertObject(*this, band);
    SetModified(true);
    return band;
}

void TbwkDesignerForm::AddChildBand() {
    if (d_->workspace->Selection().size() != 1)
        return;
    auto* band = dynamic_cast<TbwkBand*>(d_->workspace->Selection().first());
    // The selection must be exactly one band that has no child band yet.
    if (!band || band->Child())
        return;
    auto* child = static_cast<TbwkChild*>(InsertBand(TbwkChild::staticClassInfo()));
    // A child band is inserted as an ordinary band and linked only if the insertion succeeded.
    if (child)
        band->SetChild(child);
    d_->workspace->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
}

void TbwkDesignerForm::StartInsertion(const ClassInfo* cls, int flags) {
    // A null class ends insertion mode.
    if (!cls) {
        d_->workspace->SetInsertion(nullptr, 0, 0, 0);
        return;
    }
    d_->workspace->SetTool(TbwkDesignerTool::Select);
    // The object's own default size, else the unit's.
    std::unique_ptr<TbwkComponent> probe(static_cast<TbwkComponent*>(cls->Create(nullptr)));
    double width = probe ? probe->Width() : 0, height = probe ? probe->Height() : 0;
    // The unit's size is used only when both the width and the height are zero; a single zero is
    // kept as it is.
    if (width == 0 && height == 0) {
        switch (settings_.Units) {
        case TbwkDesignerUnits::Centimetres:
            width = 2.5 * bw::numbers::bw1cm, height = 0.5 * bw::numbers::bw1cm;
            break;
        case TbwkDesignerUnits::Inches:
            width = bw::numbers::bw1in, height = 0.2 * bw::numbers::bw1in;
            break;
        case TbwkDesignerUnits::Pixels:
            width = 80, height = 16;
            break;
        case TbwkDesignerUnits::Characters:
            width = 10 * bw::numbers::bw1CharX, height = bw::numbers::bw1CharY;
            break;
        }
    }
    d_->workspace->SetInsertion(cls, flags, width, height);
}

void TbwkDesignerForm::insertObject(const QRectF& rect) {
    const ClassInfo* cls = d_->workspace->InsertionClass();
    const int flags = d_->workspace->InsertionFlags();
    const auto endInsertion = [this] {
        StartInsertion(nullptr);
        Command("ToolSelect")->setChecked(true);
    };
    // A restricted insertion, a rectangle above the page's top, a missing class or a rectangle
    // with no extent ends insertion mode without inserting.
    if (restricted(int(R::drDontInsertObject)) || rect.top() < 0 || !cls ||
        (rect.width() == 0 && rect.height() == 0)) {
        endInsertion();
        return;
    }
    TbwkComponent* object = d_->workspace->InsertObjectAt(*cls, flags, rect);
    // Line views keep the insertion tool active, so several lines can be drawn in a row; anything
    // else returns to the selection tool.
    if (!cls->InheritsFrom(QStringLiteral("TbwkCustomLineView")))
        endInsertion();
    if (auto* memo = dynamic_cast<TbwkCustomMemoView*>(object)) {
        memo->SetFont(designer_.DefaultFont());
        memo->SetParentFont(designer_.MemoParentFont);
        memo->RTLReading = designer_.RTLLanguage;
        // Memos placed on a data page have Wysiwyg turned off.
        if (currentPage_ && currentPage_->classInfo()->HasFlag(kClassDataPage))
            memo->Wysiwyg = false;
    }
    if (designer_.OnInsertObject)
        designer_.OnInsertObject(*this, object);
    SetModified(true);
    d_->workspace->raise();
}

bool TbwkDesignerForm::eventFilter(QObject* watched, QEvent* event) {
    // The font preview goes with the font list.
    if (watched == d_->fontName->view() && event->type() == QEvent::Hide)
        d_->fontPreview->hide();
    // Double-clicking the first status panel cycles the units from centimetres to inches to pixels
    // and back to centimetres; characters also go to centimetres. The click is consumed even on
    // dialog and DMP pages, whose units do not change.
    if (watched == d_->panels[0] && event->type() == QEvent::MouseButtonDblClick) {
        const bool fixed = currentPage_ &&
                           (currentPage_->classInfo()->HasFlag(kClassDialogPage) ||
                            currentPage_->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage")));
        if (!fixed) {
            const TbwkDesignerUnits next =
                settings_.Units == TbwkDesignerUnits::Centimetres ? TbwkDesignerUnits::Inches
                : settings_.Units == TbwkDesignerUnits::Inches    ? TbwkDesignerUnits::Pixels
                                                                  : TbwkDesignerUnits::Centimetres;
            SetUnits(next);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace bw::designer
