// The designer window's commands: files, preview, undo, the clipboard, pages, bands, inserting,
// ordering and the alignment palette.
#include "designer/TbwkDesignerForm.h"

#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "designer/TDesignerWorkspace.h"
#include "designer/TbwkClipboard.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkScrollBox.h"
#include "designer/TbwkUndoBuffer.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/inspector/TbwkObjectInspector.h"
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

QString res(const char* name) {
    return Resources().Get(QString::fromLatin1(name));
}

// Locks the inspector and the workspace while the report tree is replaced. Should the work in
// between fail, the guard rebuilds the designer from whatever tree there is, so that it never
// stays locked; the normal path dismisses it and unlocks by its own rebuild.
[[nodiscard]] auto lockWhileReplacing(TbwkDesignerForm& form) {
    form.Lock();
    return qScopeGuard([&form] {
        try {
            form.ReloadReport();
        } catch (...) {
            // Already leaving with the first failure: that one is reported.
        }
    });
}

bool isBandLike(const TbwkComponent* c) {
    return dynamic_cast<const TbwkBand*>(c) != nullptr;
}

} // namespace

// ---- files

bool TbwkDesignerForm::SaveChangesFirst() {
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
    if (restricted(int(R::drDontCreateReport)) || !SaveChangesFirst())
        return;
    auto unlock = lockWhileReplacing(*this);
    report_.Clear();
    report_.FileName.clear();
    report_.ScriptLanguage = designer_.DefaultScriptLanguage;
    auto* data = new TbwkDataPage(&report_);
    data->SetParent(&report_);
    data->SetName(QStringLiteral("Data"));
    auto* page = new TbwkReportPage(&report_);
    page->SetParent(&report_);
    page->SetName(QStringLiteral("Page1"));
    designer_.ApplyPageDefaults(*page);
    const double width =
        (page->PaperWidth() - page->LeftMargin - page->RightMargin) * bw::numbers::bw01cm;
    const auto addBand = [&](TbwkBand* band, const char* name, double top, double height) {
        band->SetParent(page);
        band->SetName(QString::fromLatin1(name));
        band->SetBounds(0, top, width, height);
        return band;
    };
    addBand(new TbwkReportTitle(&report_), "ReportTitle1", 20, 40);
    addBand(new TbwkMasterData(&report_), "MasterData1", 100, 20);
    TbwkBand* footer = addBand(new TbwkPageFooter(&report_), "PageFooter1", 160, 20);
    auto* memo = new TbwkMemoView(&report_);
    memo->SetParent(footer);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(width - 100, 0, 100, 18.89765);
    memo->SetObjectText(QStringLiteral("[Page#]"));
    unlock.dismiss();
    ReloadReport();
}

void TbwkDesignerForm::NewPage() {
    if (restricted(int(R::drDontCreatePage)))
        return;
    auto* page = new TbwkReportPage(&report_);
    page->SetParent(&report_);
    page->CreateUniqueName();
    designer_.ApplyPageDefaults(*page);
    SetModified(true);
    rebuildTabs();
    SetCurrentPage(page);
}

void TbwkDesignerForm::NewDialog() {
    if (restricted(int(R::drDontCreatePage)))
        return;
    auto* page = new TbwkDialogPage(&report_);
    page->SetParent(&report_);
    page->CreateUniqueName();
    page->SetBounds(265, 150, 300, 200);
    page->SetFont(designer_.DefaultFont());
    SetModified(true);
    rebuildTabs();
    SetCurrentPage(page);
}

void TbwkDesignerForm::Open() {
    if (restricted(int(R::drDontLoadReport)))
        return;
    if (designer_.OnLoadReport) {
        if (!SaveChangesFirst())
            return;
        auto unlock = lockWhileReplacing(*this);
        designer_.OnLoadReport(*this); // loaded or not, the designer shows the tree there is
        unlock.dismiss();
        ReloadReport();
        return;
    }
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
    auto unlock = lockWhileReplacing(*this);
    const TbwkSilentMode silent = report_.EngineOptions.NewSilentMode;
    report_.EngineOptions.NewSilentMode = simSilent;
    const auto restoreSilent = qScopeGuard([&] { report_.EngineOptions.NewSilentMode = silent; });
    bool loaded = false;
    try {
        loaded = report_.LoadFromFile(fileName) && report_.Errors().isEmpty();
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) {
        ui().showError(res("dsCantLoad"));
        report_.Clear();
        report_.FileName.clear();
    }
    unlock.dismiss();
    ReloadReport();
    return loaded;
}

bool TbwkDesignerForm::Save(bool saveAs) {
    if (restricted(int(R::drDontSaveReport)))
        return false;
    takeScript();
    report_.ReportOptions.LastChange = CurrentDateTimeValue();
    if (designer_.OnSaveReport) {
        if (!designer_.OnSaveReport(*this, saveAs))
            return false;
    } else {
        QString fileName = report_.FileName;
        if (saveAs || fileName.isEmpty()) {
            if (fileName.isEmpty() && !designer_.SaveDir.isEmpty())
                fileName = designer_.SaveDir + u'/';
            if (!ui().askFileName(bw::platform::FileDialogKind::Save, windowTitle(),
                                  res("dsRepFilter"), fileName))
                return false;
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += u'.' + designer_.TemplatesExt;
        }
        try {
            report_.SaveToFile(fileName);
        } catch (const bw::Exception& e) {
            ui().showError(e.message());
            return false;
        }
        report_.FileName = fileName;
    }
    settings_.AddRecentFile(report_.FileName);
    updateRecentMenu();
    updateCaption();
    SetModified(false);
    return true;
}

// ---- find

void TbwkDesignerForm::Find() {
    bw::preview::TbwkSearchRequest request;
    request.text = searchText_;
    request.caseSensitive = searchCase_;
    if (!bw::preview::RunSearchDialog(request) || request.text.isEmpty())
        return;
    searchText_ = request.text;
    searchCase_ = request.caseSensitive;
    replacing_ = false;
    searchPosition_ = 0;
    if (!currentPage_ && !request.fromTop)
        searchPosition_ = code_->CaretOffset() + 1;
    Command("EditFindNext")->setEnabled(true);
    FindNext();
}

bool TbwkDesignerForm::findOnce() {
    const Qt::CaseSensitivity cs = searchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
    matchedObject_ = nullptr;
    if (!currentPage_) {
        return code_->Find(codec::encode936(searchText_), searchCase_, searchPosition_);
    }
    const QList<TbwkComponent*>& objects = workspace_->Objects();
    for (int i = searchPosition_; i < objects.size(); ++i) {
        if (!objects[i]->classInfo()->HasFlag(kClassTextObject) ||
            !objects[i]->ObjectText().contains(searchText_, cs))
            continue;
        searchPosition_ = i + 1;
        matchedObject_ = objects[i];
        workspace_->Select({objects[i]});
        return true;
    }
    return false;
}

void TbwkDesignerForm::replaceMatch() {
    if (!currentPage_) {
        code_->ReplaceSelection(codec::encode936(replaceText_));
        searchPosition_ = code_->CaretOffset() + 1;
    } else if (matchedObject_) {
        // Every occurrence in the object's text.
        QString text = matchedObject_->ObjectText();
        text.replace(searchText_, replaceText_,
                     searchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
        matchedObject_->SetObjectText(text);
        workspace_->update();
    }
    SetModified(true);
}

bool TbwkDesignerForm::FindNext() {
    if (searchText_.isEmpty())
        return false;
    bool foundAny = false;
    bool all = false;
    while (findOnce()) {
        foundAny = true;
        if (!replacing_)
            return true;
        bw::platform::MessageButton answer = bw::platform::All;
        if (!all)
            answer = ui().messageBox(res("dsReplace").replace(QLatin1String("%s"), searchText_),
                                     windowTitle(), bw::platform::MessageIcon::Question,
                                     bw::platform::Yes | bw::platform::No | bw::platform::Cancel |
                                         bw::platform::All);
        if (answer == bw::platform::Yes || answer == bw::platform::All)
            replaceMatch();
        if (answer != bw::platform::All)
            return true;
        all = true; // no question any more: the search repeats until nothing more is found
    }
    if (!foundAny)
        ui().showInfo(res("dsTextNotFound").replace(QLatin1String("%s"), searchText_));
    return foundAny;
}

void TbwkDesignerForm::Replace() {
    bw::preview::TbwkSearchDialog dialog(this);
    dialog.ShowReplace();
    dialog.TextE->setText(searchText_.isEmpty() ? dialog.TextE->text() : searchText_);
    dialog.TopCB->setEnabled(!currentPage_);
    if (dialog.exec() != QDialog::Accepted || dialog.TextE->text().isEmpty())
        return;
    const bw::preview::TbwkSearchRequest request = dialog.Request();
    searchText_ = request.text;
    replaceText_ = dialog.ReplaceText();
    searchCase_ = request.caseSensitive;
    replacing_ = true;
    searchPosition_ = !currentPage_ && !request.fromTop ? code_->CaretOffset() + 1 : 0;
    Command("EditFindNext")->setEnabled(true);
    FindNext();
}

// ---- preview

void TbwkDesignerForm::Preview() {
    if (restricted(int(R::drDontPreviewReport)))
        return;
    // While a script is stopped in the debugger the run goes on instead.
    if (debugger_->State() == TbwkDebugState::Paused) {
        debugger_->Run();
        return;
    }
    takeScript();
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
    int pageIndex = currentPage_ ? int(report_.Objects().indexOf(currentPage_)) : -1;
    const QStringList selected = selectedNames();
    const QPoint scroll(scrollBox_->horizontalScrollBar()->value(),
                        scrollBox_->verticalScrollBar()->value());
    const bool modal = report_.PreviewOptions.Modal, mdi = report_.PreviewOptions.MDIChild;
    TbwkCustomPreview* control = report_.Preview();
    report_.PreviewOptions.Modal = true;
    report_.PreviewOptions.MDIChild = false;
    report_.SetPreview(nullptr);
    auto unlock = lockWhileReplacing(*this);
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
    unlock.dismiss();
    showReloadedPage(pageIndex, selected);
    scrollBox_->horizontalScrollBar()->setValue(scroll.x());
    scrollBox_->verticalScrollBar()->setValue(scroll.y());
}

// ---- undo

void TbwkDesignerForm::Undo() {
    if (!currentPage_) {
        code_->Undo();
        return;
    }
    if (undo_->UndoCount() < 2)
        return;
    takeScript();
    const int pageIndex = int(report_.Objects().indexOf(currentPage_));
    const QStringList selected = selectedNames();
    const QPoint scroll(scrollBox_->horizontalScrollBar()->value(),
                        scrollBox_->verticalScrollBar()->value());
    auto unlock = lockWhileReplacing(*this);
    if (target_ == TbwkDesignTarget::PreparedPage) {
        undo_->AddRedo(undoTarget());
        undo_->GetUndo(*replacePreparedPage());
    } else {
        undo_->AddRedo(report_);
        undo_->GetUndo(report_);
    }
    unlock.dismiss();
    showRestoredState(pageIndex, selected);
    scrollBox_->horizontalScrollBar()->setValue(scroll.x());
    scrollBox_->verticalScrollBar()->setValue(scroll.y());
}

TbwkPage* TbwkDesignerForm::replacePreparedPage() {
    auto* old = dynamic_cast<TbwkPage*>(&undoTarget());
    Q_ASSERT(old);
    auto* fresh = static_cast<TbwkPage*>(old->classInfo()->Create(&report_));
    fresh->SetParent(&report_);
    const QString name = old->Name();
    delete old;
    report_.MoveChild(fresh, 0);
    fresh->SetName(name);
    return fresh;
}

void TbwkDesignerForm::showRestoredState(int pageIndex, const QStringList& selected) {
    loadScriptIntoEditor();
    showReloadedPage(pageIndex, selected);
    modified_ = true;
    report_.Modified = true;
    updateCommands();
}

QStringList TbwkDesignerForm::selectedNames() const {
    QStringList names;
    if (!workspace_->PageSelected())
        for (const TbwkComponent* c : workspace_->Selection())
            names.append(c->Name());
    return names;
}

void TbwkDesignerForm::showReloadedPage(int pageIndex, const QStringList& selected) {
    rebuildTabs();
    SetCurrentPage(pageIndex >= 0 && pageIndex < report_.Objects().size()
                       ? dynamic_cast<TbwkPage*>(report_.Objects()[pageIndex])
                       : nullptr);
    inspector_->Unlock();
    dataTree_->Rebuild();
    if (!currentPage_)
        return;
    // The objects of the old tree are gone: the same names in the new one are selected.
    QList<TbwkComponent*> objects;
    for (const QString& name : selected)
        if (TbwkComponent* c = report_.FindObject(name))
            objects.append(c);
    workspace_->Select(objects);
}

void TbwkDesignerForm::Redo() {
    if (!currentPage_ || undo_->RedoCount() == 0)
        return;
    takeScript();
    const int pageIndex = int(report_.Objects().indexOf(currentPage_));
    const QStringList selected = selectedNames();
    auto unlock = lockWhileReplacing(*this);
    if (target_ == TbwkDesignTarget::PreparedPage) {
        TbwkPage* fresh = replacePreparedPage();
        undo_->GetRedo(*fresh);
        undo_->AddUndo(*fresh);
    } else {
        undo_->GetRedo(report_);
        undo_->AddUndo(report_);
    }
    unlock.dismiss();
    showRestoredState(pageIndex, selected);
}

// ---- clipboard and selection

void TbwkDesignerForm::Copy() {
    if (!currentPage_) {
        code_->Copy();
        return;
    }
    if (workspace_->PageSelected())
        return;
    clipboard_->Copy(*currentPage_, workspace_->Selection());
    updateCommands();
}

void TbwkDesignerForm::Cut() {
    if (!currentPage_) {
        code_->Cut();
        return;
    }
    if (workspace_->PageSelected())
        return;
    Copy();
    DeleteSelection();
}

void TbwkDesignerForm::Paste() {
    if (!currentPage_) {
        code_->Paste();
        return;
    }
    const TbwkClipboard::Pasted pasted = clipboard_->Paste(
        *currentPage_, target_ == TbwkDesignTarget::PreparedPage ? TbwkNameScope::WholeTree
                                                                 : TbwkNameScope::Owned);
    workspace_->AdjustBands(TbwkReparent::ByPosition);
    workspace_->Select(pasted.onPage);
    if (pasted.objects.isEmpty())
        return;
    workspace_->setFocus();
    if (pasted.objects.first()->classInfo()->InheritsFrom(QStringLiteral("TbwkDialogComponent")))
        SetModified(true);
    else
        workspace_->StartPasteMove();
}

void TbwkDesignerForm::DeleteSelection() {
    if (!currentPage_ || workspace_->PageSelected())
        return;
    workspace_->DeleteObjects(); // reports the change through the workspace
}

void TbwkDesignerForm::DeletePage() {
    if (restricted(int(R::drDontDeletePage)) || !currentPage_ ||
        currentPage_->classInfo()->HasFlag(kClassDataPage))
        return;
    TbwkPage* page = currentPage_;
    auto unlock = lockWhileReplacing(*this);
    if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page))
        delete reportPage->Subreport();
    delete page;
    rebuildTabs();
    TbwkPage* next = nullptr;
    for (TbwkComponent* c : report_.Objects()) {
        auto* p = dynamic_cast<TbwkPage*>(c);
        if (p && !p->classInfo()->HasFlag(kClassDataPage)) {
            next = p;
            break;
        }
    }
    SetCurrentPage(next);
    unlock.dismiss();
    workspace_->Unlock();
    SetModified(true);
}

void TbwkDesignerForm::SelectAll() {
    if (!currentPage_) {
        code_->SelectAll();
        return;
    }
    // Inside a band (the single selection or its parent) only that band's objects.
    const QList<TbwkComponent*>& selection = workspace_->Selection();
    TbwkComponent* band = nullptr;
    if (selection.size() == 1 && !workspace_->PageSelected()) {
        TbwkComponent* one = selection.first();
        band = isBandLike(one) ? one : isBandLike(one->Parent()) ? one->Parent() : nullptr;
    }
    if (!band) {
        workspace_->SelectAll();
        return;
    }
    workspace_->Select(band->Objects());
}

void TbwkDesignerForm::BringToFront() {
    for (TbwkComponent* c : workspace_->Selection()) {
        if (c == currentPage_ || !c->Parent() || (c->Restrictions() & rfDontMove))
            continue;
        c->Parent()->MoveChild(c, int(c->Parent()->Objects().size()) - 1);
    }
    workspace_->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
    workspace_->update();
}

void TbwkDesignerForm::SendToBack() {
    for (TbwkComponent* c : workspace_->Selection()) {
        if (c == currentPage_ || !c->Parent() || (c->Restrictions() & rfDontMove))
            continue;
        c->Parent()->MoveChild(c, 0);
    }
    workspace_->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
    workspace_->update();
}

void TbwkDesignerForm::Align(TbwkAlignment alignment) {
    QList<TbwkComponent*> objects = workspace_->Selection();
    objects.removeAll(currentPage_);
    const bool centring = alignment == TbwkAlignment::CentreHorizontally ||
                          alignment == TbwkAlignment::CentreVertically;
    if (objects.isEmpty() || (!centring && objects.size() < 2))
        return;
    const TbwkComponent* reference = objects.first();
    const auto canMove = [](const TbwkComponent* c) { return !(c->Restrictions() & rfDontMove); };
    const auto canSize = [](const TbwkComponent* c) { return !(c->Restrictions() & rfDontSize); };
    // Absolute tops go back into the object's own parent.
    const auto setAbsTop = [](TbwkComponent* c, double absTop) {
        c->SetTop(roundTo8Decimals(absTop - (c->AbsTop() - c->Top())));
    };
    const bool spacing = alignment == TbwkAlignment::SpaceHorizontally ||
                         alignment == TbwkAlignment::SpaceVertically;
    if (spacing) {
        if (objects.size() < 3)
            return;
        const bool horizontal = alignment == TbwkAlignment::SpaceHorizontally;
        std::stable_sort(objects.begin(), objects.end(),
                         [&](const TbwkComponent* a, const TbwkComponent* b) {
                             return horizontal ? std::round(a->Left()) < std::round(b->Left())
                                               : std::round(a->AbsTop()) < std::round(b->AbsTop());
                         });
        const double first = horizontal ? objects.first()->Left() : objects.first()->AbsTop();
        const double last = horizontal ? objects.last()->Left() : objects.last()->AbsTop();
        const double step = (last - first) / (objects.size() - 1);
        for (int i = 1; i + 1 < objects.size(); ++i) {
            TbwkComponent* c = objects[i];
            if (!canMove(c))
                continue;
            const double previous = horizontal ? objects[i - 1]->Left() : objects[i - 1]->AbsTop();
            if (horizontal)
                c->SetLeft(roundTo8Decimals(previous + step));
            else
                setAbsTop(c, previous + step);
        }
    } else {
        for (TbwkComponent* c : objects) {
            if (c == reference && !centring)
                continue;
            switch (alignment) {
            case TbwkAlignment::Lefts:
                if (canMove(c))
                    c->SetLeft(reference->Left());
                break;
            case TbwkAlignment::Rights:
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
                const QRectF area = workspace_->PageRect(c);
                if (alignment == TbwkAlignment::CentreHorizontally) {
                    const double width = band ? band->Width() : workspace_->width() / Zoom();
                    c->SetLeft(roundTo8Decimals((width - c->Width()) / 2));
                } else {
                    const double height = band ? band->Height() : workspace_->height() / Zoom();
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
    workspace_->AdjustBands(TbwkReparent::ByPosition);
    workspace_->update();
    SetModified(true);
}

void TbwkDesignerForm::DeleteGuides() {
    if (auto* page = dynamic_cast<TbwkReportPage*>(currentPage_)) {
        page->HGuides.clear();
        page->VGuides.clear();
        workspace_->update();
        SetModified(true);
    }
}

// ---- inserting

TbwkComponent* TbwkDesignerForm::InsertBand(const ClassInfo& bandClass) {
    auto* page = dynamic_cast<TbwkReportPage*>(currentPage_);
    if (!page || restricted(int(R::drDontInsertObject)))
        return nullptr;
    double lowest = 0;
    for (TbwkComponent* c : page->Objects()) {
        auto* band = dynamic_cast<TbwkBand*>(c);
        if (band && !band->Vertical)
            lowest = std::max(lowest, band->Top() + band->Height());
    }
    const double grid = workspace_->GridY();
    const double top = std::round((lowest + workspace_->CaptionHeight() + 4) / grid) * grid;
    TbwkComponent* band = workspace_->InsertObjectAt(
        bandClass, 0, QRectF(0, top, page->Width(), 5 * bw::numbers::bw01cm));
    if (designer_.OnInsertObject)
        designer_.OnInsertObject(*this, band);
    SetModified(true);
    return band;
}

void TbwkDesignerForm::AddChildBand() {
    if (workspace_->Selection().size() != 1)
        return;
    auto* band = dynamic_cast<TbwkBand*>(workspace_->Selection().first());
    if (!band || band->Child())
        return;
    auto* child = static_cast<TbwkChild*>(InsertBand(TbwkChild::staticClassInfo()));
    if (child)
        band->SetChild(child);
    workspace_->AdjustBands(TbwkReparent::ByPosition);
    SetModified(true);
}

void TbwkDesignerForm::StartInsertion(const ClassInfo* cls, int flags) {
    if (!cls) {
        workspace_->SetInsertion(nullptr, 0, 0, 0);
        return;
    }
    workspace_->SetTool(TbwkDesignerTool::Select);
    // The object's own default size, else the unit's.
    std::unique_ptr<TbwkComponent> probe(static_cast<TbwkComponent*>(cls->Create(nullptr)));
    double width = probe ? probe->Width() : 0, height = probe ? probe->Height() : 0;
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
    workspace_->SetInsertion(cls, flags, width, height);
}

void TbwkDesignerForm::insertObject(const QRectF& rect) {
    const ClassInfo* cls = workspace_->InsertionClass();
    const int flags = workspace_->InsertionFlags();
    const auto endInsertion = [this] {
        StartInsertion(nullptr);
        Command("ToolSelect")->setChecked(true);
    };
    if (restricted(int(R::drDontInsertObject)) || rect.top() < 0 || !cls ||
        (rect.width() == 0 && rect.height() == 0)) {
        endInsertion();
        return;
    }
    TbwkComponent* object = workspace_->InsertObjectAt(*cls, flags, rect);
    if (!cls->InheritsFrom(QStringLiteral("TbwkCustomLineView")))
        endInsertion();
    if (auto* memo = dynamic_cast<TbwkCustomMemoView*>(object)) {
        memo->SetFont(designer_.DefaultFont());
        memo->SetParentFont(designer_.MemoParentFont);
        memo->RTLReading = designer_.RTLLanguage;
        if (currentPage_ && currentPage_->classInfo()->HasFlag(kClassDataPage))
            memo->Wysiwyg = false;
    }
    if (designer_.OnInsertObject)
        designer_.OnInsertObject(*this, object);
    SetModified(true);
    workspace_->raise();
}

bool TbwkDesignerForm::eventFilter(QObject* watched, QEvent* event) {
    // The font preview goes with the font list.
    if (watched == fontName_->view() && event->type() == QEvent::Hide)
        fontPreview_->hide();
    if (watched == panels_[0] && event->type() == QEvent::MouseButtonDblClick) {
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
