// The designer workspace's keys: Tab and the arrows choose objects, Ctrl, Shift and Alt with an
// arrow move and size the selection, Enter edits and Delete deletes.
#include "designer/workspace/TbwkDesignerWorkspace.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "designer/workspace/WorkspaceHitTest.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/views/TbwkView.h"

#include <QCursor>
#include <QKeyEvent>
#include <optional>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::roundTo8Decimals;

namespace {

std::optional<TbwkDirection> directionOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return TbwkDirection::Left;
    case Qt::Key_Right:
        return TbwkDirection::Right;
    case Qt::Key_Up:
        return TbwkDirection::Up;
    case Qt::Key_Down:
        return TbwkDirection::Down;
    default:
        return std::nullopt;
    }
}

bool hasFrameSide(const TbwkComponent* c, int side) {
    const auto* view = dynamic_cast<const TbwkView*>(c);
    return view && (view->Frame().Typ & side);
}

} // namespace

void TbwkDesignerWorkspace::keyPressEvent(QKeyEvent* event) {
    if (disabled_ || !page_) {
        event->ignore();
        return;
    }
    // Only Shift, Ctrl and Alt are kept, so other bits Qt may set, such as the keypad modifier on
    // keypad arrows, cannot stop the exact comparisons below from matching.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    // Alt alone re-runs hover at the cursor with Alt held, which can switch to a pending in-place
    // edit over a memo view; during a mouse drag the mode is left alone.
    if (key == Qt::Key_Alt) {
        if (!mouseDown_)
            hover(toPage(mapFromGlobal(QCursor::pos())), Qt::AltModifier);
        return;
    }
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        SelectAll();
        return;
    }
    if (key == Qt::Key_Tab) {
        selectNext();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EditObject();
        return;
    }
    if (key == Qt::Key_Delete) {
        platform::Guarded([this] { DeleteObjects(); });
        return;
    }
    // Keys that reach here and are not arrows are ignored so they propagate to the parent widget.
    const std::optional<TbwkDirection> direction = directionOf(key);
    if (!direction) {
        event->ignore();
        return;
    }
    const bool horizontal = *direction == TbwkDirection::Left || *direction == TbwkDirection::Right;
    // Left and Up step toward smaller coordinates; the step is the grid spacing of the arrow's own
    // axis.
    const double sign =
        *direction == TbwkDirection::Left || *direction == TbwkDirection::Up ? -1 : 1;
    const double step = horizontal ? gridX_ : gridY_;
    if (mods == Qt::NoModifier) {
        selectNearest(key);
        return;
    }
    // While the page itself is selected, modified arrows do nothing and no re-banding or repaint
    // follows.
    if (PageSelected())
        return;
    if (mods == Qt::ControlModifier) {
        // Ctrl+arrow moves by one unit, or by one cell on a character grid; e.g. with gridX_ 8
        // Ctrl+Left moves -8 on a character grid and -1 on any other.
        const double pixel = gridType_ == TbwkGridType::Characters ? step : 1;
        moveSelection(horizontal ? sign * pixel : 0, horizontal ? 0 : sign * pixel);
    } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        moveSelection(horizontal ? sign * step : 0, horizontal ? 0 : sign * step);
    } else if (mods == Qt::ShiftModifier) {
        // Shift+arrow resizes by one grid step, so Left and Up shrink and Right and Down grow.
        resizeSelection(horizontal ? sign * step : 0, horizontal ? 0 : sign * step);
    } else if (mods == Qt::AltModifier) {
        moveToNeighbour(key);
    } else {
        // Other combinations, such as Ctrl+Alt, change nothing and skip the re-banding below.
        return;
    }
    AdjustBands(TbwkReparent::ByPosition);
    update();
    notifyPosition(QPointF());
}

void TbwkDesignerWorkspace::keyReleaseEvent(QKeyEvent* event) {
    // Releasing Alt undoes the Alt hover state set on press; reportModified runs on every key
    // release, whether or not anything changed.
    if (event->key() == Qt::Key_Alt && !mouseDown_ && page_ && !disabled_)
        hover(toPage(mapFromGlobal(QCursor::pos())), Qt::NoModifier);
    reportModified();
}

// Tab goes from a band to its first object, from other objects to the next sibling with
// wrap-around, else to the first of objects_; e.g. siblings [a, b, c] with c selected gives (2 +
// 1) % 3 = 0, so a.
void TbwkDesignerWorkspace::selectNext() {
    if (objects_.isEmpty())
        return;
    TbwkComponent* current = PageSelected() ? nullptr : selection_.first();
    TbwkComponent* next = nullptr;
    if (auto* band = dynamic_cast<TbwkBand*>(current); band && !band->Objects().isEmpty()) {
        next = band->Objects().first();
    } else if (current && current->Parent()) {
        const QList<TbwkComponent*>& siblings = current->Parent()->Objects();
        const int at = int(siblings.indexOf(current));
        next = siblings[(at + 1) % siblings.size()];
    } else {
        next = objects_.first();
    }
    if (next && objects_.contains(next)) {
        selection_ = {next};
        SelectionChanged();
    }
}

void TbwkDesignerWorkspace::selectNearest(int key) {
    // Needs exactly one selected object other than the page; the search distance is capped at the
    // page area's width plus height.
    if (selection_.size() != 1 || PageSelected())
        return;
    // keyPressEvent calls this only for arrow keys, so direction holds a value here.
    const std::optional<TbwkDirection> direction = directionOf(key);
    TbwkComponent* nearest = NearestObject(objects_, selection_.first(), *direction,
                                           pageArea().width() + pageArea().height());
    if (nearest) {
        selection_ = {nearest};
        SelectionChanged();
    }
}

void TbwkDesignerWorkspace::moveSelection(double dx, double dy) {
    for (TbwkComponent* c : selection_) {
        // The page and rfDontMove objects are skipped; bands never move sideways, and objects
        // whose parent is also selected keep their Top.
        if (c == page_ || (c->Restrictions() & rfDontMove))
            continue;
        if (dx != 0 && !dynamic_cast<TbwkBand*>(c))
            c->SetLeft(roundTo8Decimals(c->Left() + dx));
        if (dy != 0 && !selection_.contains(c->Parent()))
            c->SetTop(roundTo8Decimals(c->Top() + dy));
    }
    markModified();
}

void TbwkDesignerWorkspace::resizeSelection(double dw, double dh) {
    for (TbwkComponent* c : selection_) {
        if (c == page_ || (c->Restrictions() & rfDontSize))
            continue;
        const double w = c->Width() + dw, h = c->Height() + dh;
        // Each axis is checked alone: width 3 with dw -8 gives -5, so width stays 3 while height
        // may still change.
        if (w >= 0)
            c->SetWidth(roundTo8Decimals(w));
        if (h >= 0)
            c->SetHeight(roundTo8Decimals(h));
    }
    markModified();
}

// Moves the one selected object until its edge meets the facing edge of the neighbour
// TouchingNeighbour returns, less any spacing.
void TbwkDesignerWorkspace::moveToNeighbour(int key) {
    if (selection_.size() != 1 || PageSelected())
        return;
    TbwkComponent* c = selection_.first();
    if (c->Restrictions() & rfDontMove)
        return;
    const TbwkDirection direction = *directionOf(key);
    TbwkComponent* other = TouchingNeighbour(objects_, c, direction);
    if (!other)
        return;
    // Normalised rects give true edges even for components with negative width or height.
    const QRectF me = PageRectOf(c).normalized(), them = PageRectOf(other).normalized();
    // On a character grid a framed side keeps one character cell from its neighbour.
    double spacing = 0;
    if (isDotMatrixPage()) {
        const bool horizontal =
            direction == TbwkDirection::Left || direction == TbwkDirection::Right;
        const int mine = direction == TbwkDirection::Left    ? ftLeft
                         : direction == TbwkDirection::Right ? ftRight
                         : direction == TbwkDirection::Up    ? ftTop
                                                             : ftBottom;
        const int theirs = direction == TbwkDirection::Left    ? ftRight
                           : direction == TbwkDirection::Right ? ftLeft
                           : direction == TbwkDirection::Up    ? ftBottom
                                                               : ftTop;
        if (hasFrameSide(c, mine) || hasFrameSide(other, theirs))
            spacing = horizontal ? gridX_ : gridY_;
    }
    // E.g. moving Left with them.right() 100 and me.left() 140 gives dx = 100 + 0 - 140 = -40; on
    // a dot-matrix page with a framed facing side and gridX_ 8, 100 + 8 - 140 = -32.
    double dx = 0, dy = 0;
    switch (direction) {
    case TbwkDirection::Left:
        dx = them.right() + spacing - me.left();
        break;
    case TbwkDirection::Right:
        dx = them.left() - spacing - me.right();
        break;
    case TbwkDirection::Up:
        dy = them.bottom() + spacing - me.top();
        break;
    case TbwkDirection::Down:
        dy = them.top() - spacing - me.bottom();
        break;
    }
    c->SetLeft(roundTo8Decimals(c->Left() + dx));
    c->SetTop(roundTo8Decimals(c->Top() + dy));
    markModified();
}

} // namespace bw::designer
