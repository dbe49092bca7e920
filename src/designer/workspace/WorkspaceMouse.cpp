// The designer workspace's mouse: choosing the mode while hovering, selecting on a press,
// moving, sizing and inserting while dragging, and finishing on the release.
#include "designer/workspace/TbwkDesignerWorkspace.h"

#include "core/Numbers.h"
#include "designer/workspace/WorkspaceHitTest.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkPage.h"
#include "report/views/TbwkMemoView.h"

#include <QMouseEvent>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::lengthTolerance;
using bw::numbers::roundTo8Decimals;

namespace {

bool canMove(const TbwkComponent* c) {
    return !(c->Restrictions() & rfDontMove);
}

bool canSize(const TbwkComponent* c) {
    return !(c->Restrictions() & rfDontSize);
}

// Grows a band so that it encloses its objects.
void encloseObjects(TbwkBand* band) {
    // Starting from the band's own size means it can only grow, never shrink; e.g. height 50 with
    // a child at top 40, height 15 gives bottom 55, so the height becomes 55.
    double bottom = band->Height(), right = band->Width();
    for (const TbwkComponent* c : band->Objects()) {
        bottom = std::max(bottom, c->Top() + c->Height());
        right = std::max(right, c->Left() + c->Width());
    }
    // A vertical band grows only in width and a horizontal one only in height; the tolerance keeps
    // rounding noise from growing the band.
    if (band->Vertical) {
        if (right > band->Width() + lengthTolerance)
            band->SetWidth(roundTo8Decimals(right));
    } else if (bottom > band->Height() + lengthTolerance) {
        band->SetHeight(roundTo8Decimals(bottom));
    }
}

} // namespace

TbwkGridMove TbwkDesignerWorkspace::takeGridMove(QPointF point, Qt::KeyboardModifiers modifiers) {
    // Alt inverts the alignToGrid_ setting, here and in every other place this expression appears.
    const bool align = alignToGrid_ != bool(modifiers & Qt::AltModifier);
    // The delta is measured from lastPoint_, not from the press point, and CheckMove may veto it
    // through skip or change dx and dy.
    TbwkGridMove move = QuantiseToGrid(point.x() - lastPoint_.x(), point.y() - lastPoint_.y(),
                                       gridX_, gridY_, align);
    if (move.IsZero())
        return {};
    bool skip = false;
    CheckMove(move.dx, move.dy, skip);
    if (skip || move.IsZero())
        return {};
    // lastPoint_ advances only by the accepted amount, so any part of the cursor delta not taken
    // stays pending and counts toward the next move.
    lastPoint_ += QPointF(move.dx, move.dy);
    return move;
}

// ---- press

void TbwkDesignerWorkspace::mousePressEvent(QMouseEvent* event) {
    if (disabled_ || !page_)
        return;
    // Only the left and right buttons start anything; other buttons leave all state untouched.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // An open in-place edit is applied before the press is handled, so it cannot outlive a new
    // selection.
    if (inplace_)
        EndInplaceEdit(TbwkInplaceEnd::Apply);
    setFocus();
    // Kept so the end of this method can tell whether the press changed the selection.
    selectionAtPress_ = selection_;
    mouseDown_ = true;
    moveStarted_ = false;
    const QPointF point = toPage(event->position());
    lastPoint_ = point;
    // When PressSpecial claims the press, mode handling and the Alt band detach are skipped, but
    // the selection comparison below still runs.
    const bool special = PressSpecial(event, point);
    if (!special) {
        switch (mode_) {
        case TbwkWorkspaceMode::None:
            // Ctrl+press starts a rubber band at the press point in screen coordinates and leaves
            // the current selection as is.
            if (event->modifiers() & Qt::ControlModifier) {
                mode_ = TbwkWorkspaceMode::RubberBand;
                rubberBand_ = QRect(event->position().toPoint(), QSize(1, 1));
            } else {
                pressSelect(event, point);
            }
            break;
        case TbwkWorkspaceMode::InsertObject:
        case TbwkWorkspaceMode::InsertLine: {
            const bool align = alignToGrid_ != bool(event->modifiers() & Qt::AltModifier);
            // The insertion origin is snapped to the grid and lastPoint_ follows it, so later
            // quantised deltas are measured from the snapped point.
            const QPointF origin(SnapToGrid(point.x(), gridX_, align),
                                 SnapToGrid(point.y(), gridY_, align));
            insertRect_ = QRectF(origin, QSizeF(0, 0));
            lastPoint_ = origin;
            break;
        }
        case TbwkWorkspaceMode::SizeGroup:
            // The start rect of each object is stored at the same index as in selection_, which
            // dragSizeGroup relies on to pair them.
            groupStart_ = groupNow_ = SelectionRect();
            groupObjectsStart_.clear();
            for (const TbwkComponent* c : selection_)
                groupObjectsStart_.append(PageRectOf(c));
            break;
        default:
            break;
        }
        // Alt drags a single band without its objects; they rejoin by position on release.
        if (mode_ == TbwkWorkspaceMode::Move && (event->modifiers() & Qt::AltModifier) &&
            selection_.size() == 1 && dynamic_cast<TbwkBand*>(selection_.first())) {
            AdjustBands(TbwkReparent::Detach);
            altDetached_ = true;
        }
    }
    if (selection_ != selectionAtPress_)
        SelectionChanged();
    else
        update();
    // A right press still changes the selection but then ends any mode and the mouse-down state,
    // so no drag follows before the context menu opens at the global position.
    if (event->button() == Qt::RightButton && !special) {
        mode_ = TbwkWorkspaceMode::None;
        mouseDown_ = false;
        if (OnContextMenu)
            OnContextMenu(event->globalPosition().toPoint());
    }
}

void TbwkDesignerWorkspace::pressSelect(QMouseEvent* event, QPointF point) {
    TbwkComponent* hit = ObjectAt(point);
    // A press on empty space selects the page and starts a rubber band there.
    if (!hit) {
        mode_ = TbwkWorkspaceMode::RubberBand;
        rubberBand_ = QRect(event->position().toPoint(), QSize(1, 1));
        selection_ = {page_};
        return;
    }
    // Shift toggles the hit object; a plain press on an already selected object keeps the whole
    // selection so it can be dragged together.
    if (event->modifiers() & Qt::ShiftModifier) {
        if (selection_.contains(hit))
            selection_.removeAll(hit);
        else
            selection_.append(hit);
    } else if (!selection_.contains(hit)) {
        selection_ = {hit};
    }
    // The page never stays in a mixed selection; if Shift removed the last object, the page is
    // selected again and no drag mode starts.
    selection_.removeAll(page_);
    if (selection_.isEmpty()) {
        selection_ = {page_};
        mode_ = TbwkWorkspaceMode::None;
        return;
    }
    mode_ = TbwkWorkspaceMode::Move;
}

// ---- move

void TbwkDesignerWorkspace::mouseMoveEvent(QMouseEvent* event) {
    if (disabled_ || !page_)
        return;
    const QPointF point = toPage(event->position());
    // Without the left button held, the move only updates the hover mode and cursor; the position
    // is reported only while the page is selected.
    if (!mouseDown_ || !(event->buttons() & Qt::LeftButton)) {
        hover(point, event->modifiers());
        if (PageSelected())
            notifyPosition(point);
        return;
    }
    // MoveSpecial gets the first chance to handle a drag; the view scrolls toward the cursor
    // either way.
    if (!MoveSpecial(event, point))
        drag(event, point);
    scrollIntoView(event->position().toPoint());
    notifyPosition(point);
}

void TbwkDesignerWorkspace::hover(QPointF point, Qt::KeyboardModifiers modifiers) {
    // Sets mode_ and the cursor from what lies under the point, in priority order: special
    // handling, insertion preview, single-object handle, group handle, band edge, then Alt over a
    // memo.
    if (HoverSpecial(point))
        return;
    // Cleared on every hover so a pending in-place edit needs a fresh Alt hover over a memo.
    pendingInplace_ = nullptr;
    // With an insertion class chosen, the preview follows the snapped cursor, a line as a
    // zero-size rect, and old and new areas are repainted with 6 pixels of padding for the
    // crosses.
    if (insertion_.cls) {
        const bool line = mode_ == TbwkWorkspaceMode::InsertLine;
        const bool align = alignToGrid_ != bool(modifiers & Qt::AltModifier);
        const QPointF origin(SnapToGrid(point.x(), gridX_, align),
                             SnapToGrid(point.y(), gridY_, align));
        const QRect before = toScreen(insertRect_).adjusted(-6, -6, 6, 6);
        insertRect_ =
            line ? QRectF(origin, QSizeF(0, 0))
                 : QRectF(origin, QSizeF(insertion_.defaultWidth, insertion_.defaultHeight));
        update(before.united(toScreen(insertRect_).adjusted(-6, -6, 6, 6)));
        setCursor(Qt::CrossCursor);
        return;
    }
    mode_ = TbwkWorkspaceMode::None;
    handle_ = TbwkSizeHandle::None;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // A selected page counts as no selection here.
    const QList<TbwkComponent*> chosen = PageSelected() ? QList<TbwkComponent*>() : selection_;
    if (chosen.size() == 1) {
        TbwkComponent* c = chosen.first();
        const TbwkSizeHandle h =
            canSize(c) ? HandleAt(PageRectOf(c), OutlineKind(c), point) : TbwkSizeHandle::None;
        if (h != TbwkSizeHandle::None) {
            mode_ = TbwkWorkspaceMode::Size;
            handle_ = h;
            cursor = HandleCursor(h);
        }
    } else if (chosen.size() > 1) {
        // A group can be sized only from the bottom-right handle of the object GroupCornerObject
        // picks.
        const QRectF r = PageRectOf(GroupCornerObject(chosen)).normalized();
        if (HandleAt(r, TbwkOutlineKind::Box, point) == TbwkSizeHandle::BottomRight) {
            mode_ = TbwkWorkspaceMode::SizeGroup;
            cursor = Qt::SizeFDiagCursor;
        }
    }
    if (mode_ == TbwkWorkspaceMode::None) {
        // A band edge is hit within 2 page units of a horizontal band's bottom or a vertical
        // band's right edge; the first match in objects_ order wins.
        for (TbwkComponent* c : objects_) {
            auto* band = dynamic_cast<TbwkBand*>(c);
            if (!band || !canSize(band))
                continue;
            const QRectF r = PageRectOf(band);
            if (!band->Vertical && std::fabs(point.y() - r.bottom()) <= 2 &&
                point.x() >= r.left() && point.x() <= r.right()) {
                mode_ = TbwkWorkspaceMode::SizeBand;
                sizingBand_ = band;
                cursor = Qt::SplitVCursor;
                break;
            }
            if (band->Vertical && std::fabs(point.x() - r.right()) <= 2 && point.y() >= r.top() &&
                point.y() <= r.bottom()) {
                mode_ = TbwkWorkspaceMode::SizeBand;
                sizingBand_ = band;
                cursor = Qt::SplitHCursor;
                break;
            }
        }
    }
    if (mode_ == TbwkWorkspaceMode::None && (modifiers & Qt::AltModifier)) {
        // Memos are searched from the end of objects_; a zero-width memo is widened by 4 units on
        // each side so it can still be hit.
        for (int i = int(objects_.size()) - 1; i >= 0; --i) {
            auto* memo = dynamic_cast<TbwkCustomMemoView*>(objects_[i]);
            if (!memo)
                continue;
            QRectF r = PageRectOf(memo);
            if (r.width() == 0)
                r.adjust(-4, -4, 4, 4);
            if (r.contains(point)) {
                mode_ = TbwkWorkspaceMode::InplaceEditPending;
                pendingInplace_ = memo;
                cursor = Qt::IBeamCursor;
                break;
            }
        }
    }
    setCursor(cursor);
}

void TbwkDesignerWorkspace::drag(QMouseEvent* event, QPointF point) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (mode_) {
    case TbwkWorkspaceMode::Move: {
        // Shift pauses moving without calling takeGridMove, so lastPoint_ stays put and the whole
        // pending delta applies once Shift is released.
        if (modifiers & Qt::ShiftModifier)
            return;
        const TbwkGridMove move = takeGridMove(point, modifiers);
        if (!move.IsZero())
            dragMove(move, modifiers);
        break;
    }
    case TbwkWorkspaceMode::Size: {
        const TbwkGridMove move = takeGridMove(point, modifiers);
        if (!move.IsZero())
            dragSize(move);
        break;
    }
    case TbwkWorkspaceMode::SizeBand: {
        const TbwkGridMove move = takeGridMove(point, modifiers);
        if (move.IsZero() || !sizingBand_)
            break;
        // Sizes are clamped at 0, and encloseObjects may then grow the band back so it still holds
        // all its objects.
        if (sizingBand_->Vertical)
            sizingBand_->SetWidth(std::max(0.0, sizingBand_->Width() + move.dx));
        else
            sizingBand_->SetHeight(std::max(0.0, sizingBand_->Height() + move.dy));
        encloseObjects(sizingBand_);
        AdjustBands(TbwkReparent::ByPosition);
        markModified();
        update();
        break;
    }
    case TbwkWorkspaceMode::SizeGroup:
        dragSizeGroup(point);
        break;
    case TbwkWorkspaceMode::RubberBand: {
        // The rubber band keeps its press corner fixed and its bottom-right follows the cursor, in
        // screen coordinates; the padded union of old and new rects is repainted.
        const QRect before = rubberBand_.normalized().adjusted(-2, -2, 2, 2);
        rubberBand_.setBottomRight(event->position().toPoint());
        update(before.united(rubberBand_.normalized().adjusted(-2, -2, 2, 2)));
        break;
    }
    case TbwkWorkspaceMode::InsertObject: {
        const bool align = alignToGrid_ != bool(modifiers & Qt::AltModifier);
        const QRect before = toScreen(insertRect_).adjusted(-2, -2, 2, 2);
        // The size is quantised relative to the fixed origin and may be negative when dragging up
        // or left; releaseInsertion normalises it.
        const TbwkGridMove size = QuantiseToGrid(
            point.x() - insertRect_.left(), point.y() - insertRect_.top(), gridX_, gridY_, align);
        insertRect_.setSize(QSizeF(size.dx, size.dy));
        update(before.united(toScreen(insertRect_).adjusted(-2, -2, 2, 2)));
        break;
    }
    case TbwkWorkspaceMode::InsertLine: {
        const bool align = alignToGrid_ != bool(modifiers & Qt::AltModifier);
        const QRect before = toScreen(insertRect_).adjusted(-6, -6, 6, 6);
        const TbwkGridMove size = QuantiseToGrid(
            point.x() - insertRect_.left(), point.y() - insertRect_.top(), gridX_, gridY_, align);
        double w = size.dx, h = size.dy;
        // Without the free (diagonal) variant a line runs along its longer extent.
        if (insertion_.flags == 0) {
            if (std::fabs(w) >= std::fabs(h))
                h = 0;
            else
                w = 0;
        }
        insertRect_.setSize(QSizeF(w, h));
        update(before.united(toScreen(insertRect_).adjusted(-6, -6, 6, 6)));
        break;
    }
    default:
        break;
    }
}

void TbwkDesignerWorkspace::dragMove(const TbwkGridMove& move, Qt::KeyboardModifiers) {
    // The first step of a drag does one-time set-up; a vertical band dragged alone takes along
    // non-band objects whose AbsLeft lies within its horizontal span.
    if (!moveStarted_) {
        moveStarted_ = true;
        // A vertical band dragged alone takes the views standing on it along.
        if (selection_.size() == 1) {
            auto* band = dynamic_cast<TbwkBand*>(selection_.first());
            if (band && band->Vertical) {
                for (TbwkComponent* c : objects_) {
                    if (dynamic_cast<TbwkBand*>(c) || selection_.contains(c))
                        continue;
                    if (c->AbsLeft() >= band->Left() - lengthTolerance &&
                        c->AbsLeft() <= band->Left() + band->Width() + lengthTolerance)
                        selection_.append(c);
                }
            }
        }
        // The drag images are built after the selection has grown, so the taken-along objects are
        // in the moving image.
        makeDragLayers();
    }
    const QRect before = selectionScreenRect();
    bool rigid = true;
    for (TbwkComponent* c : selection_) {
        if (c == page_ || !canMove(c))
            continue;
        auto* band = dynamic_cast<TbwkBand*>(c);
        const bool parentSelected = selection_.contains(c->Parent());
        // Horizontal bands never move sideways; vertical bands and other objects do.
        if (!band || band->Vertical)
            c->SetLeft(c->Left() + move.dx);
        // Children of a selected parent and vertical bands keep their Top.
        if (parentSelected || (band && band->Vertical))
            continue;
        const double top = c->Top() + move.dy;
        // An inherited object stays inside its parent.
        if (c->IsAncestorObject() && c->Parent() &&
            !(c->Parent()->classInfo()->Flags & kClassPage) &&
            (top < -lengthTolerance || top > c->Parent()->Height() + lengthTolerance)) {
            rigid = false;
            continue;
        }
        c->SetTop(top);
    }
    markModified();
    // Only a rigid move can be shown by shifting the moving image; otherwise the images are
    // dropped and, as they are built only on the first step, the rest of the drag repaints the
    // full scene.
    if (dragLayers_ && rigid)
        dragLayers_->moved += QPointF(move.dx, move.dy);
    else
        dragLayers_.reset();
    update(before.united(selectionScreenRect()));
}

void TbwkDesignerWorkspace::dragSize(const TbwkGridMove& move) {
    // Works only for one sizable object other than the page; bounds stay unrounded until release.
    if (selection_.size() != 1 || selection_.first() == page_)
        return;
    TbwkComponent* c = selection_.first();
    if (!canSize(c))
        return;
    const QRect before = selectionScreenRect();
    const QRectF old(c->Left(), c->Top(), c->Width(), c->Height());
    QRectF r = MoveHandle(old, handle_, move.dx, move.dy);
    // Except for diagonal lines, a rect dragged past its opposite edge is normalised and the
    // handle may change with it, so the cursor is updated.
    if (!IsDiagonalLine(c)) {
        const TbwkNormalisedSize n = NormaliseSize(r, handle_);
        r = n.bounds;
        handle_ = n.handle;
        setCursor(HandleCursor(handle_));
    }
    if (r.left() < 0)
        r.moveLeft(0);
    // An inherited object whose new Top would leave its non-page parent keeps its old bounds.
    if (c->IsAncestorObject() && c->Parent() && !(c->Parent()->classInfo()->Flags & kClassPage) &&
        (r.top() < -lengthTolerance || r.top() > c->Parent()->Height() + lengthTolerance))
        r = old;
    c->SetBounds(r.left(), r.top(), r.width(), r.height());
    if (auto* band = dynamic_cast<TbwkBand*>(c)) {
        // Child Tops are relative to the band, so moving the band's top by d shifts each child by
        // -d to keep it in place on the page.
        const double topMoved = c->Top() - old.top();
        if (topMoved != 0) {
            for (TbwkComponent* child : band->Objects())
                child->SetTop(child->Top() - topMoved);
        }
        encloseObjects(band);
        AdjustBands(TbwkReparent::ByPosition);
        update();
    } else {
        update(before.united(selectionScreenRect()));
    }
    markModified();
}

QSizeF TbwkDesignerWorkspace::GroupScale() const {
    // Returns 1 by 1 outside a group drag or when the start size is not positive, which also keeps
    // the division from reaching zero.
    if (mode_ != TbwkWorkspaceMode::SizeGroup || !mouseDown_ || groupStart_.width() <= 0 ||
        groupStart_.height() <= 0)
        return {1, 1};
    return {groupNow_.width() / groupStart_.width(), groupNow_.height() / groupStart_.height()};
}

void TbwkDesignerWorkspace::dragSizeGroup(QPointF point) {
    const QRectF before = groupNow_;
    const double right = point.x(), bottom = point.y();
    // Only the right and bottom edges follow the cursor, and only while they stay beyond the start
    // rect's left and top, so the group cannot turn inside out.
    if (right > groupStart_.left())
        groupNow_.setRight(right);
    if (bottom > groupStart_.top())
        groupNow_.setBottom(bottom);
    if (groupNow_ == before || groupStart_.width() <= 0 || groupStart_.height() <= 0)
        return;
    const double sx = groupNow_.width() / groupStart_.width();
    const double sy = groupNow_.height() / groupStart_.height();
    const QRect screenBefore = selectionScreenRect();
    // Each start rect is scaled about the group's top-left and made relative to the parent again;
    // e.g. start group left 100, width 200, widened to 400 gives sx 2, so an object at page left
    // 200 goes to 300, or 250 under a parent at AbsLeft 50.
    for (int i = 0; i < selection_.size() && i < groupObjectsStart_.size(); ++i) {
        TbwkComponent* c = selection_[i];
        if (c == page_ || !canSize(c))
            continue;
        const QRectF start = groupObjectsStart_[i];
        const bool inPage = !c->Parent() || (c->Parent()->classInfo()->Flags & kClassPage);
        const double parentLeft = inPage ? 0 : c->Parent()->AbsLeft();
        const double parentTop = inPage ? 0 : c->Parent()->AbsTop();
        c->SetBounds((start.left() - groupStart_.left()) * sx + groupStart_.left() - parentLeft,
                     (start.top() - groupStart_.top()) * sy + groupStart_.top() - parentTop,
                     start.width() * sx, start.height() * sy);
    }
    markModified();
    update(screenBefore.united(selectionScreenRect()));
}

// ---- release

void TbwkDesignerWorkspace::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release that ends a tracked press is handled.
    if (disabled_ || !page_ || event->button() != Qt::LeftButton || !mouseDown_)
        return;
    mouseDown_ = false;
    const QPointF point = toPage(event->position());
    if (!ReleaseSpecial(event, point)) {
        switch (mode_) {
        case TbwkWorkspaceMode::InsertObject:
        case TbwkWorkspaceMode::InsertLine:
            releaseInsertion();
            break;
        case TbwkWorkspaceMode::RubberBand:
            releaseRubberBand();
            break;
        case TbwkWorkspaceMode::InplaceEditPending:
            if (pendingInplace_) {
                selection_ = {pendingInplace_};
                StartInplaceEdit(pendingInplace_);
            }
            break;
        case TbwkWorkspaceMode::Move:
        case TbwkWorkspaceMode::Size:
        case TbwkWorkspaceMode::SizeGroup:
            // Bounds stay unrounded while dragging and are rounded once here.
            for (TbwkComponent* c : selection_) {
                if (c != page_)
                    c->SetBounds(roundTo8Decimals(c->Left()), roundTo8Decimals(c->Top()),
                                 roundTo8Decimals(c->Width()), roundTo8Decimals(c->Height()));
            }
            break;
        case TbwkWorkspaceMode::SizeBand:
            if (sizingBand_)
                sizingBand_->SetHeight(roundTo8Decimals(sizingBand_->Height()));
            break;
        default:
            break;
        }
    }
    // The cleanup runs even when ReleaseSpecial handled the release; mode_ goes back to
    // insertionMode so a chosen insertion tool stays active.
    altDetached_ = false;
    dragLayers_.reset();
    rubberBand_ = QRect();
    finishAction();
    handle_ = TbwkSizeHandle::None;
    sizingBand_ = nullptr;
    mode_ = insertionMode();
    notifyPosition(point);
}

void TbwkDesignerWorkspace::releaseInsertion() {
    if (!insertion_.cls)
        return;
    QRectF r = insertRect_;
    insertRect_ = QRectF();
    // A straight line is normalised and then flattened across its shorter side, starting from its
    // smaller coordinate.
    if (mode_ == TbwkWorkspaceMode::InsertLine && insertion_.flags == 0) {
        // A straight line spans from its smaller coordinate along its longer axis.
        r = r.normalized();
        if (r.width() >= r.height())
            r.setHeight(0);
        else
            r.setWidth(0);
    } else if (mode_ == TbwkWorkspaceMode::InsertObject &&
               (std::fabs(r.width()) < 4 || std::fabs(r.height()) < 4)) {
        r = QRectF(r.topLeft(), QSizeF(insertion_.defaultWidth, insertion_.defaultHeight));
    }
    if (mode_ == TbwkWorkspaceMode::InsertObject)
        r = r.normalized();
    r = QRectF(roundTo8Decimals(r.left()), roundTo8Decimals(r.top()), roundTo8Decimals(r.width()),
               roundTo8Decimals(r.height()));
    // When OnInsert is set it gets the rect instead of the object being inserted here.
    if (OnInsert)
        OnInsert(r);
    else
        InsertObjectAt(*insertion_.cls, insertion_.flags, r);
}

void TbwkDesignerWorkspace::releaseRubberBand() {
    const QRect screen = rubberBand_.normalized();
    // The screen rect is turned into page units by dividing each part by zoom_.
    const QRectF band(screen.left() / zoom_, screen.top() / zoom_, screen.width() / zoom_,
                      screen.height() / zoom_);
    QList<TbwkComponent*> chosen;
    for (TbwkComponent* c : objects_) {
        // Bands are never taken by a rubber band; duplicates are filtered, and when nothing is
        // taken the page is selected.
        if (dynamic_cast<TbwkBand*>(c) || !RubberBandTakes(c, band))
            continue;
        // Inner objects of a container are listed themselves; a container offers the touched
        // visible ones instead of itself.
        if (c->BehaviourFlags() & csoContainer) {
            for (TbwkComponent* inner : c->ContainerObjects()) {
                if (inner->Visible() && RubberBandTakes(inner, band) && !chosen.contains(inner))
                    chosen.append(inner);
            }
            continue;
        }
        if (!chosen.contains(c))
            chosen.append(c);
    }
    selection_ = chosen.isEmpty() ? QList<TbwkComponent*>{page_} : chosen;
}

void TbwkDesignerWorkspace::mouseDoubleClickEvent(QMouseEvent* event) {
    if (disabled_ || !page_ || event->button() != Qt::LeftButton)
        return;
    // A double-click drops any drag state before opening the editor.
    mouseDown_ = false;
    mode_ = TbwkWorkspaceMode::None;
    EditObject();
}

void TbwkDesignerWorkspace::leaveEvent(QEvent*) {
    // The insertion preview is hidden when the cursor leaves the widget with no button down.
    if (!mouseDown_ && insertion_.cls && !insertRect_.isNull()) {
        const QRect before = toScreen(insertRect_).adjusted(-6, -6, 6, 6);
        insertRect_ = QRectF();
        update(before);
    }
}

} // namespace bw::designer
