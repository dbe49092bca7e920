/*
 * Holds the base designer workspace's state and the operations on it: the shown page, the flat
 * list of its objects, the selection, the page size, zoom and grid settings, and in-place memo
 * editing. The widget is created without a parent, placed inside a TMarginsPanel that takes the
 * caller's parent, and resized by applyScale() whenever the zoom or page dimensions change. Most
 * changes go through restack() and AdjustBands(), which rebuild objects_ from the page, prune the
 * selection and drop dragLayers_. Edits call markModified(), and reportModified() turns a pending
 * modified_ flag into a single OnModified call.
 */
#include "designer/workspace/TbwkDesignerWorkspace.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/Ref.h"
#include "designer/workspace/TInplaceMemo.h"
#include "designer/workspace/TMarginsPanel.h"
#include "designer/workspace/WorkspaceHitTest.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::roundTo8Decimals;

// The panel is made first under the caller's parent and the workspace then becomes its child; the
// panel's colour callback reads Color() at every paint.
TbwkDesignerWorkspace::TbwkDesignerWorkspace(QWidget* parent) : QWidget(nullptr) {
    marginsPanel_ = new TMarginsPanel(
        *this, [this] { return Color(); }, parent);
    setParent(marginsPanel_);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    captionHeight_ = BandCaptionHeight(gridType_, TbwkBandCaptions::Shown);
}

TbwkDesignerWorkspace::~TbwkDesignerWorkspace() = default;

// ---- the page

void TbwkDesignerWorkspace::SetPage(TbwkPage* page) {
    // An open in-place edit is applied to the old page's memo before the page is replaced.
    if (inplace_)
        EndInplaceEdit(TbwkInplaceEnd::Apply);
    page_ = page;
    pageAlive_ = page;
    // The callback drops every list that points into the page, along with the in-place memo
    // pointer, and then repaints.
    pageAlive_.onCleared([this] {
        page_ = nullptr;
        objects_.clear();
        selection_.clear();
        dragLayers_.reset();
        inplaceMemo_ = nullptr;
        update();
    });
    mode_ = TbwkWorkspaceMode::None;
    dragLayers_.reset();
    objects_.clear();
    selection_.clear();
    if (page_) {
        // A fresh page starts with itself selected, which is the same rule SelectionChanged() uses
        // for an empty selection.
        selection_.append(page_);
        restack();
    }
    update();
}

bool TbwkDesignerWorkspace::PageSelected() const {
    return selection_.size() == 1 && selection_.first() == page_;
}

void TbwkDesignerWorkspace::Select(const QList<TbwkComponent*>& objects) {
    selection_.clear();
    for (TbwkComponent* c : objects) {
        // The page, objects not in objects_ and duplicates are skipped, so Select({}) ends with
        // just the page selected once SelectionChanged() runs.
        if (c != page_ && objects_.contains(c) && !selection_.contains(c))
            selection_.append(c);
    }
    SelectionChanged();
}

void TbwkDesignerWorkspace::SelectAll() {
    QList<TbwkComponent*> all;
    for (TbwkComponent* c : objects_) {
        // Bands are left out, so Select All picks every non-band object.
        if (!dynamic_cast<TbwkBand*>(c))
            all.append(c);
    }
    Select(all);
}

void TbwkDesignerWorkspace::SelectionChanged() {
    // Objects of a group are selected together.
    const QList<TbwkComponent*> chosen = selection_;
    for (TbwkComponent* c : chosen) {
        if (c == page_ || c->GroupIndex() == 0)
            continue;
        for (TbwkComponent* other : objects_) {
            if (other->GroupIndex() == c->GroupIndex() && !selection_.contains(other))
                selection_.append(other);
        }
    }
    // The page never shares the selection with objects, so page plus one memo becomes just the
    // memo.
    if (selection_.size() > 1)
        selection_.removeAll(page_);
    if (selection_.isEmpty() && page_)
        selection_.append(page_);
    if (OnSelectionChanged)
        OnSelectionChanged();
    update();
}

void TbwkDesignerWorkspace::ClearObjects() {
    // The edit is discarded rather than applied because the memo is about to leave the lists.
    if (inplace_)
        EndInplaceEdit(TbwkInplaceEnd::Discard);
    objects_.clear();
    selection_.clear();
    dragLayers_.reset();
    page_ = nullptr;
    pageAlive_ = nullptr;
    update();
}

// ---- settings

void TbwkDesignerWorkspace::SetPageDimensions(double width, double height,
                                              const QMarginsF& margins) {
    pageWidth_ = width;
    pageHeight_ = height;
    margins_ = margins;
    applyScale();
    restack();
}

void TbwkDesignerWorkspace::SetOrigin(QPoint point) {
    marginsPanel_->move(point);
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TbwkDesignerWorkspace::SetScale(double zoom) {
    // The negated comparison also rejects NaN, so zero, negative, NaN and infinite zooms are all
    // ignored.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    zoom_ = zoom;
    dragLayers_.reset();
    applyScale();
}

void TbwkDesignerWorkspace::applyScale() {
    const QSize panel(qRound(pageWidth_ * zoom_), qRound(pageHeight_ * zoom_));
    marginsPanel_->resize(panel);
    const QPoint corner(qRound(margins_.left() * zoom_), qRound(margins_.top() * zoom_));
    // The minus 1 keeps one extra page unit. A page 210 wide with margins of 10 and 10 at zoom 2
    // gives a 420-pixel panel and 420 - round(19 * 2) = 382 pixels of workspace, with the corner
    // at (20, 20).
    const int width = panel.width() - qRound((margins_.left() + margins_.right() - 1) * zoom_);
    const int height = panel.height() - qRound((margins_.top() + margins_.bottom() - 1) * zoom_);
    // The size never falls below 1 pixel, even when the margins exceed the page.
    setGeometry(QRect(corner, QSize(std::max(width, 1), std::max(height, 1))));
    // An open edit box was placed at the old scale, so its text is applied and the box is closed.
    if (inplace_)
        EndInplaceEdit(TbwkInplaceEnd::Apply);
    marginsPanel_->update();
    update();
}

void TbwkDesignerWorkspace::SetGridType(TbwkGridType type) {
    gridType_ = type;
    captionHeight_ = BandCaptionHeight(type, showBandCaptions_ ? TbwkBandCaptions::Shown
                                                               : TbwkBandCaptions::Hidden);
    restack();
    update();
}

void TbwkDesignerWorkspace::SetGridSize(double x, double y) {
    if (x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)) {
        gridX_ = x;
        gridY_ = y;
        update();
    }
}

void TbwkDesignerWorkspace::SetShowGrid(bool on) {
    showGrid_ = on;
    update();
}

void TbwkDesignerWorkspace::SetAlignToGrid(bool on) {
    alignToGrid_ = on;
}

void TbwkDesignerWorkspace::SetLCDGrid(bool on) {
    lcdGrid_ = on;
    update();
}

void TbwkDesignerWorkspace::SetShowBandCaptions(bool on) {
    showBandCaptions_ = on;
    // SetGridType is called again so that the caption height is recomputed for the new caption
    // setting.
    SetGridType(gridType_);
}

void TbwkDesignerWorkspace::SetFreeBandPlacement(bool on) {
    freeBandPlacement_ = on;
    restack();
    update();
}

void TbwkDesignerWorkspace::SetBandGap(double gap) {
    // The gap is rounded to whole units and never goes negative: 2.6 becomes 3 and -1 becomes 0.
    bandGap_ = std::max(0.0, std::round(gap));
    restack();
    update();
}

void TbwkDesignerWorkspace::SetShowEdges(bool on) {
    showEdges_ = on;
    update();
}

void TbwkDesignerWorkspace::SetColor(QColor color) {
    color_ = color;
    marginsPanel_->update();
    update();
}

void TbwkDesignerWorkspace::SetInsertion(const ClassInfo* cls, int flags, double defaultWidth,
                                         double defaultHeight) {
    insertion_ = {cls, flags, defaultWidth, defaultHeight};
    // A class chooses the line or object insert mode; clearing the class ends only an insert mode
    // and leaves other modes as they are.
    if (cls) {
        mode_ = insertionMode();
    } else if (mode_ == TbwkWorkspaceMode::InsertObject || mode_ == TbwkWorkspaceMode::InsertLine) {
        mode_ = TbwkWorkspaceMode::None;
    }
    insertRect_ = QRectF();
    update();
}

// ---- operations

void TbwkDesignerWorkspace::DeleteObjects() {
    // Nothing is deleted when there is no page or when only the page is selected.
    if (!page_ || PageSelected())
        return;
    // Objects are held through Ref, and one whose get() returns null when it is reached is
    // skipped.
    QList<Ref<TbwkComponent>> doomed;
    for (TbwkComponent* c : selection_)
        doomed.append(c);
    selection_.clear();
    // Whatever happens below, the lists are rebuilt from the page and the designer hears of it.
    const auto rebuild = qScopeGuard([this] {
        restack();
        markModified();
        reportModified();
        SelectionChanged();
    });
    for (const Ref<TbwkComponent>& ref : doomed) {
        TbwkComponent* c = ref.get();
        if (!c || c == page_ || (c->Restrictions() & rfDontDelete))
            continue;
        // The throw leaves the loop early. Objects handled before it stay deleted, and the scope
        // guard still restacks, reports and updates the selection.
        if (c->IsAncestorObject())
            throw Exception(QStringLiteral("Could not delete %1, it was introduced in the "
                                           "ancestor report")
                                .arg(c->Name()));
        delete c;
    }
}

void TbwkDesignerWorkspace::EditObject() {
    if (selection_.size() == 1 && selection_.first() != page_ &&
        !(selection_.first()->Restrictions() & rfDontEdit) && OnEdit)
        OnEdit();
}

void TbwkDesignerWorkspace::GroupSelection() {
    if (!page_ || PageSelected())
        return;
    // Indices are cleared first so that the selected objects' old group numbers count as free.
    for (TbwkComponent* c : selection_)
        c->SetGroupIndex(0);
    QList<int> used;
    for (TbwkComponent* c : page_->AllObjects())
        used.append(c->GroupIndex());
    // The new group gets the smallest positive index not in use on the page, so with groups 1, 2
    // and 4 in use it is 3.
    int group = 1;
    while (used.contains(group))
        ++group;
    for (TbwkComponent* c : selection_)
        c->SetGroupIndex(group);
    markModified();
    reportModified();
}

void TbwkDesignerWorkspace::UngroupSelection() {
    if (!page_ || PageSelected())
        return;
    for (TbwkComponent* c : selection_)
        c->SetGroupIndex(0);
    markModified();
    reportModified();
}

TbwkBandStacking TbwkDesignerWorkspace::stacking() const {
    TbwkBandStacking s;
    s.CaptionHeight = captionHeight_;
    s.GridY = gridY_;
    s.BandGap = bandGap_;
    s.SectionGap = SectionGap(gridType_);
    s.FreePlacement = freeBandPlacement_;
    // Bands get the width between the margins, or 0 when the page has no width.
    s.PageWidth = pageWidth_ > 0 ? pageWidth_ - margins_.left() - margins_.right() : 0;
    return s;
}

void TbwkDesignerWorkspace::AdjustBands(TbwkReparent reparent) {
    if (!page_)
        return;
    // objects_ is replaced wholesale by StackBands' result for the current stacking settings and
    // the chosen reparenting.
    objects_ = StackBands(*page_, stacking(), reparent);
    // What the workspace shows lives in a designer: views draw their design form there (a
    // data-field memo its field reference, a barcode bound to data a sample of its type).
    for (TbwkComponent* object : objects_)
        object->SetState(bw::Component::csDesigning, true);
    // Objects that left the page (a script, an undo) leave the selection too.
    selection_.erase(
        std::remove_if(selection_.begin(), selection_.end(),
                       [this](TbwkComponent* c) { return c != page_ && !objects_.contains(c); }),
        selection_.end());
    // An emptied selection falls back to the page here without calling SelectionChanged().
    if (selection_.isEmpty())
        selection_.append(page_);
    dragLayers_.reset();
}

void TbwkDesignerWorkspace::restack() {
    AdjustBands(TbwkReparent::ByPosition);
}

TbwkComponent* TbwkDesignerWorkspace::InsertObjectAt(const ClassInfo& cls, int flags,
                                                     const QRectF& bounds) {
    // Callers must supply a page; the assert is the only check.
    Q_ASSERT(page_);
    TbwkComponent* report = page_->Report();
    // The new object stays owned by the unique_ptr until its parent, name and bounds are set, and
    // release() then gives up that ownership.
    std::unique_ptr<TbwkComponent> object(TbwkComponent::DesignCreate(
        cls, report ? static_cast<bw::Component*>(report) : nullptr, flags));
    object->SetParent(page_);
    object->CreateUniqueName();
    object->SetBounds(roundTo8Decimals(bounds.left()), roundTo8Decimals(bounds.top()),
                      roundTo8Decimals(bounds.width()), roundTo8Decimals(bounds.height()));
    TbwkComponent* created = object.release();
    restack();
    // The new object replaces the whole selection, and restack() has already put it into objects_.
    selection_ = {created};
    markModified();
    SelectionChanged();
    return created;
}

void TbwkDesignerWorkspace::Lock() {
    disabled_ = true;
    // Locking also cancels any pending insertion and its mode.
    SetInsertion(nullptr, 0, 0, 0);
    update();
}

void TbwkDesignerWorkspace::Unlock() {
    disabled_ = false;
    update();
}

// ---- in-place memo editing

void TbwkDesignerWorkspace::StartInplaceEdit(TbwkCustomMemoView* memo) {
    if (inplace_)
        EndInplaceEdit(TbwkInplaceEnd::Apply);
    // Any earlier edit has been applied by this point, even if this memo is then refused for
    // rfDontModify or rfDontEdit.
    if (!memo || (memo->Restrictions() & (rfDontModify | rfDontEdit)))
        return;
    inplaceMemo_ = memo;
    inplace_ = new TInplaceMemo(*memo, zoom_, this);
    inplace_->setGeometry(toScreen(PageRectOf(memo)).adjusted(0, 0, 1, 1));
    inplace_->OnFinished = [this](TbwkInplaceEnd end) { EndInplaceEdit(end); };
    inplace_->show();
    inplace_->setFocus();
}

void TbwkDesignerWorkspace::EndInplaceEdit(TbwkInplaceEnd end) {
    if (!inplace_)
        return;
    TInplaceMemo* editor = inplace_;
    // The member is cleared first, so any call back into EndInplaceEdit during the steps below
    // finds no editor and returns.
    inplace_ = nullptr;
    if (end == TbwkInplaceEnd::Apply && inplaceMemo_ && editor->TextChanged()) {
        inplaceMemo_->SetObjectText(editor->MemoText());
        if (editor->Grown()) {
            // Screen pixels are turned back into page units with 5 pixels of slack, so a
            // 195-pixel-wide box at zoom 2 gives width 100.
            inplaceMemo_->SetWidth(roundTo8Decimals((editor->width() + 5) / zoom_));
            inplaceMemo_->SetHeight(roundTo8Decimals((editor->height() + 5) / zoom_));
        }
        markModified();
        reportModified();
    }
    inplaceMemo_ = nullptr;
    // The callback is cut and the widget is freed later, because this can run from inside the
    // editor's own key or mouse handler.
    editor->OnFinished = nullptr;
    editor->hide();
    editor->deleteLater();
    setFocus();
    dragLayers_.reset();
    update();
}

// ---- geometry

QRectF TbwkDesignerWorkspace::PageRect(const TbwkComponent* object) {
    return PageRectOf(object);
}

QRect TbwkDesignerWorkspace::toScreen(const QRectF& r) const {
    // The rectangle is normalized first so that negative sizes still map correctly, and each
    // corner is rounded on its own: left 10.3 at zoom 2 gives 21.
    const QRectF n = r.normalized();
    return QRect(QPoint(qRound(n.left() * zoom_), qRound(n.top() * zoom_)),
                 QPoint(qRound(n.right() * zoom_), qRound(n.bottom() * zoom_)));
}

QRectF TbwkDesignerWorkspace::pageArea() const {
    // Gives the workspace in page units, with the origin at the margin corner.
    return {0, 0, width() / zoom_, height() / zoom_};
}

TbwkComponent* TbwkDesignerWorkspace::ObjectAt(QPointF point) const {
    // The list is walked from the end, so the latest hit object in objects_ wins.
    for (int i = int(objects_.size()) - 1; i >= 0; --i) {
        TbwkComponent* c = objects_[i];
        if (!Hits(c, point, captionHeight_))
            continue;
        // A container claims the point itself or hands it to its topmost visible inner object.
        if (c->BehaviourFlags() & csoContainer) {
            const QList<TbwkComponent*>& inner = c->ContainerObjects();
            for (int j = int(inner.size()) - 1; j >= 0; --j) {
                // Inner objects are tested with caption height 0 and must be visible; if none is
                // hit, the container takes the point.
                if (inner[j]->Visible() && Hits(inner[j], point, 0))
                    return inner[j];
            }
        }
        return c;
    }
    return nullptr;
}

QRectF TbwkDesignerWorkspace::SelectionRect() const {
    QRectF united;
    for (const TbwkComponent* c : selection_) {
        if (c == page_)
            continue;
        const QRectF r = PageRectOf(c).normalized();
        // The result stays a null rect when only the page is selected.
        united = united.isNull() ? r : united.united(r);
    }
    return united;
}

bool TbwkDesignerWorkspace::isReportPage() const {
    return dynamic_cast<TbwkReportPage*>(page_) != nullptr;
}

bool TbwkDesignerWorkspace::isDotMatrixPage() const {
    return page_ && page_->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
}

void TbwkDesignerWorkspace::notifyPosition(QPointF mouse) {
    if (!OnNotifyPosition)
        return;
    // With the page selected, the mouse point is reported as an empty rect; otherwise the bounds
    // of the selection are reported.
    if (PageSelected())
        OnNotifyPosition(QRectF(mouse, QSizeF()));
    else
        OnNotifyPosition(SelectionRect());
}

void TbwkDesignerWorkspace::scrollIntoView(QPoint screen) {
    // The nearest enclosing scroll area is found and scrolled through its content widget; without
    // one, nothing scrolls.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QPoint inArea = mapTo(area->widget(), screen);
            area->ensureVisible(inArea.x(), inArea.y(), 0, 0);
            return;
        }
    }
}

TbwkWorkspaceMode TbwkDesignerWorkspace::insertionMode() const {
    if (!insertion_.cls)
        return TbwkWorkspaceMode::None;
    return insertion_.cls->InheritsFrom(QStringLiteral("TbwkCustomLineView"))
               ? TbwkWorkspaceMode::InsertLine
               : TbwkWorkspaceMode::InsertObject;
}

void TbwkDesignerWorkspace::reportModified() {
    // modified_ works as a one-shot, so several changes within one action give a single OnModified
    // call.
    if (!modified_)
        return;
    modified_ = false;
    if (OnModified)
        OnModified();
}

void TbwkDesignerWorkspace::finishAction() {
    AdjustBands(TbwkReparent::ByPosition);
    // SelectionChanged() runs only when the action changed the selection from what it was at the
    // press; the widget repaints in either case.
    if (selection_ != selectionAtPress_)
        SelectionChanged();
    else
        update();
    reportModified();
}

void TbwkDesignerWorkspace::CheckMove(double& dx, double& dy, bool& skip) {}

} // namespace bw::designer
