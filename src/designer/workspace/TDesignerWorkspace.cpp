/*
 * Adds to the designer workspace the hand, zoom, text and format-painter tools, ruler guides, and
 * data-field drops. Guides are stored as number texts in the report page's VGuides and HGuides
 * lists. guidePositions parses them one for one, and the mouse hooks grip, drag and drop a guide
 * by its index held in movingGuide_. While objects are moved or sized, CheckMove snaps their edges
 * to guides and collects edges they share with other objects in virtualGuides_ for PaintOverlay. A
 * paste move runs from StartPasteMove through hover moves until the next press or Escape.
 */
#include "designer/workspace/TDesignerWorkspace.h"

#include "core/Numbers.h"
#include "designer/workspace/DesignerGrid.h"
#include "designer/workspace/WorkspaceHitTest.h"
#include "platform/SystemColors.h"
#include "preview/PreviewCursors.h"
#include "report/model/FieldReference.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/persist/ReportClasses.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkMemoView.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::roundTo8Decimals;

namespace {

// All these distances are in page units, the units of the points the hooks receive.
constexpr double kGuideSnap = 6;     // an edge snaps to a guide this close
constexpr double kGuideGrip = 5;     // the mouse takes a guide this close
constexpr double kGuideDropEdge = 3; // a guide dropped this close to the page edge goes
constexpr double kGuideReach = 1e6;  // page units; beyond it a stored guide is ignored
constexpr double kNoGuide = -1e7;    // far from every page: never gripped, snapped or seen
const QColor kGuideColor = bw::platform::toQColor(0xFFCC00);

// Walks up the parent chain to the nearest QScrollArea. When there is none, the zoom and hand
// tools skip their scrolling.
QScrollArea* scrollAreaOf(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

// The data band a memo stands on, when its data source has fields.
TbwkDataSet* bandSourceWithFields(const TbwkCustomMemoView* memo) {
    // Only the memo's direct parent counts, and it must be a data band with a data set. The field
    // list is fetched only to test that it is not empty.
    const auto* band = memo ? dynamic_cast<const TbwkDataBand*>(memo->Parent()) : nullptr;
    if (!band || !band->DataSet())
        return nullptr;
    QStringList fields;
    band->DataSet()->GetFieldList(fields);
    return fields.isEmpty() ? nullptr : band->DataSet();
}

// A component name made of a field's letters, digits and "_"; empty when too little of the
// field survives.
QString nameFromField(const QString& field) {
    QString name;
    // Keeps only '_' and ASCII letters and digits, so spaces, punctuation and accented letters are
    // dropped.
    for (const QChar c : field) {
        if (c == u'_' || (c.isLetterOrNumber() && c.unicode() < 128))
            name += c;
    }
    // A component name may not begin with a digit, so leading digits are removed too.
    while (!name.isEmpty() && name[0].isDigit())
        name.remove(0, 1);
    // If fewer than two thirds of the field's characters survive, the name is empty. For example,
    // "1a" becomes "a", and 1 × 3 < 2 × 2, so it is rejected. "Order Date" becomes "OrderDate",
    // and 27 ≥ 20, so it is kept.
    if (field.isEmpty() || name.size() * 3 < field.size() * 2)
        return {};
    return name;
}

} // namespace

TDesignerWorkspace::TDesignerWorkspace(QWidget* parent) : TbwkDesignerWorkspace(parent) {
    // Without this the drag-and-drop handlers below get no events.
    setAcceptDrops(true);
}

TDesignerWorkspace::~TDesignerWorkspace() {
    delete fieldList_;
}

void TDesignerWorkspace::SetTool(TbwkDesignerTool tool) {
    tool_ = tool;
    // Clears the previous tool's cursor. HoverSpecial sets the cursor for the new tool on the next
    // hover.
    setCursor(Qt::ArrowCursor);
}

void TDesignerWorkspace::SetShowGuides(bool on) {
    showGuides_ = on;
    update();
}

void TDesignerWorkspace::StartPasteMove() {
    // Nothing moves when only the page is selected. Clearing the started flag lets the first hover
    // anchor lastPoint_ at the mouse, instead of jumping the objects there.
    pasteMoving_ = !PageSelected();
    pasteMoveStarted_ = false;
}

// ---- guides

QStringList* TDesignerWorkspace::guides(Qt::Orientation orientation) const {
    // Only report pages carry guides. The pointer refers to the page's own list, so editing
    // through it changes the report.
    auto* page = dynamic_cast<TbwkReportPage*>(Page());
    if (!page)
        return nullptr;
    // Vertical guides are vertical lines and hold x positions. Horizontal guides hold y positions.
    return orientation == Qt::Vertical ? &page->VGuides : &page->HGuides;
}

// Keeps one entry per stored text, so an index into this result addresses the same text in
// guides().
QList<double> TDesignerWorkspace::guidePositions(Qt::Orientation orientation) const {
    QList<double> positions;
    if (const QStringList* list = guides(orientation)) {
        for (const QString& text : *list) {
            // A guide text that is no number, or lies far off any page, stays in the list but
            // is neither drawn nor snapped to (kept at the same index for moving guides).
            const double value = bw::numbers::tryParseFloat(text).value_or(kNoGuide);
            positions.append(std::fabs(value) <= kGuideReach ? value : kNoGuide);
        }
    }
    return positions;
}

void TDesignerWorkspace::AddGuide(Qt::Orientation orientation, double position) {
    if (QStringList* list = guides(orientation)) {
        // Stored as text rounded to 8 decimals, the same way MoveSpecial writes a moved guide
        // back.
        list->append(bw::numbers::formatFloat(roundTo8Decimals(position)));
        markModified();
        reportModified();
        update();
    }
}

// Adjusts the pending drag delta in place so that the edges taking part meet a guide; skip is
// never touched. Which edges take part depends on the mode. A move uses all four edges, sizing
// uses those of the dragged handle, a band uses its bottom, and a new object's rectangle uses its
// right and bottom. Nothing happens unless guides are shown on a report page.
void TDesignerWorkspace::CheckMove(double& dx, double& dy, bool& skip) {
    if (!showGuides_ || !isReportPage())
        return;
    // Cleared on every call, so matches from the previous step disappear even when this step finds
    // none.
    virtualGuides_.clear();
    QRectF moving;
    bool left = false, right = false, top = false, bottom = false;
    switch (Mode()) {
    case TbwkWorkspaceMode::Move:
        moving = SelectionRect();
        left = right = top = bottom = true;
        break;
    case TbwkWorkspaceMode::Size:
        moving = SelectionRect();
        switch (handle_) {
        case TbwkSizeHandle::TopLeft:
            left = top = true;
            break;
        case TbwkSizeHandle::BottomRight:
            right = bottom = true;
            break;
        case TbwkSizeHandle::TopRight:
            right = top = true;
            break;
        case TbwkSizeHandle::BottomLeft:
            left = bottom = true;
            break;
        case TbwkSizeHandle::Right:
            right = true;
            break;
        case TbwkSizeHandle::Left:
            left = true;
            break;
        case TbwkSizeHandle::Top:
            top = true;
            break;
        case TbwkSizeHandle::Bottom:
            bottom = true;
            break;
        default:
            break;
        }
        break;
    case TbwkWorkspaceMode::SizeBand:
    case TbwkWorkspaceMode::InsertObject:
        moving = Mode() == TbwkWorkspaceMode::InsertObject ? insertRect_ : SelectionRect();
        right = Mode() == TbwkWorkspaceMode::InsertObject;
        bottom = true;
        break;
    default:
        return;
    }
    // The first guide in list order within kGuideSnap wins, not the nearest one. For example, an
    // edge at 100 moving by 3, with a guide at 105, is 2 away, so delta becomes 5.
    const auto snap = [](double edge, double& delta, const QList<double>& lines) {
        for (double line : lines) {
            if (std::fabs(edge + delta - line) < kGuideSnap) {
                delta = line - edge;
                return true;
            }
        }
        return false;
    };
    const QList<double> vertical = guidePositions(Qt::Vertical);
    const QList<double> horizontal = guidePositions(Qt::Horizontal);
    // The right edge is tried only when the left one did not snap, and the same holds for top and
    // bottom. So one edge per axis decides the delta.
    if (!(left && snap(moving.left(), dx, vertical)) && right)
        snap(moving.right(), dx, vertical);
    if (!(top && snap(moving.top(), dy, horizontal)) && bottom)
        snap(moving.bottom(), dy, horizontal);
    // The box where the edges will land with the snapped deltas, used for matching against other
    // objects.
    QRectF after = moving;
    if (Mode() == TbwkWorkspaceMode::Move)
        after.translate(dx, dy);
    else {
        if (left)
            after.setLeft(after.left() + dx);
        if (right)
            after.setRight(after.right() + dx);
        if (top)
            after.setTop(after.top() + dy);
        if (bottom)
            after.setBottom(after.bottom() + dy);
    }
    collectVirtualGuides(after);
}

// Adds a line for each edge of the moving box that lies within 0.001 of a same-axis edge of an
// unselected object that is not a band. The line spans both boxes, from the smaller start to the
// larger end.
void TDesignerWorkspace::collectVirtualGuides(const QRectF& moving) {
    const QRectF m = moving.normalized();
    for (const TbwkComponent* c : Objects()) {
        if (Selection().contains(c) || dynamic_cast<const TbwkBand*>(c))
            continue;
        const QRectF r = PageRect(c).normalized();
        for (double x : {m.left(), m.right()}) {
            if (std::fabs(x - r.left()) < 0.001 || std::fabs(x - r.right()) < 0.001)
                virtualGuides_.append(
                    {x, std::min(m.top(), r.top()), x, std::max(m.bottom(), r.bottom())});
        }
        for (double y : {m.top(), m.bottom()}) {
            if (std::fabs(y - r.top()) < 0.001 || std::fabs(y - r.bottom()) < 0.001)
                virtualGuides_.append(
                    {std::min(m.left(), r.left()), y, std::max(m.right(), r.right()), y});
        }
    }
}

// ---- hover, press, move, release

QRect TDesignerWorkspace::dropDownButton(const TbwkCustomMemoView* memo) const {
    // A 16 × 16 square in widget pixels at the memo's top-right corner. right() - 15 puts the
    // square's last column on the box's right column.
    const QRect box = toScreen(PageRect(memo));
    return QRect(box.right() - 15, box.top(), 16, 16);
}

// Returns true when the hover is handled here. It returns false once only the drop-down button
// state has been updated.
bool TDesignerWorkspace::HoverSpecial(QPointF point) {
    if (pasteMoving_) {
        // The first hover of a paste move only anchors lastPoint_ and enters move mode.
        if (!pasteMoveStarted_) {
            pasteMoveStarted_ = true;
            lastPoint_ = point;
            setMode(TbwkWorkspaceMode::Move);
            return true;
        }
        // Later hovers move the selection by whole grid steps with no button held. The rest of a
        // step carries over to the next hover.
        const TbwkGridMove move = takeGridMove(point, Qt::NoModifier);
        if (!move.IsZero())
            dragMove(move, Qt::NoModifier);
        return true;
    }
    switch (tool_) {
    case TbwkDesignerTool::Hand:
        setCursor(bw::preview::CursorOf(bw::preview::crBwkHand));
        return true;
    case TbwkDesignerTool::Zoom:
        setCursor(bw::preview::CursorOf(bw::preview::crBwkZoom));
        return true;
    case TbwkDesignerTool::Text:
        setCursor(Qt::IBeamCursor);
        return true;
    case TbwkDesignerTool::FormatPainter:
        setCursor(bw::preview::CursorOf(bw::preview::crBwkFormat));
        return true;
    case TbwkDesignerTool::Select:
        break;
    }
    // A guide is gripped on hover: the mode becomes MoveGuide, with its orientation and index,
    // before any press. PressSpecial then claims the press. Vertical guides are tested first, and
    // each list in order.
    if (showGuides_ && isReportPage() && !InsertionClass()) {
        for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
            const QList<double> lines = guidePositions(o);
            for (int i = 0; i < lines.size(); ++i) {
                const double at = o == Qt::Vertical ? point.x() : point.y();
                if (std::fabs(at - lines[i]) <= kGuideGrip) {
                    setMode(TbwkWorkspaceMode::MoveGuide);
                    movingGuide_ = {o, i};
                    setCursor(o == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
                    return true;
                }
            }
        }
    }
    // A memo on a data band with fields offers its drop-down button.
    TbwkCustomMemoView* memo = nullptr;
    if (showDropDown_ && !InsertionClass()) {
        // Searched from the end of Objects(), so the last memo under the point wins.
        for (int i = int(Objects().size()) - 1; i >= 0 && !memo; --i) {
            auto* candidate = dynamic_cast<TbwkCustomMemoView*>(Objects()[i]);
            if (candidate && PageRect(candidate).contains(point) && bandSourceWithFields(candidate))
                memo = candidate;
        }
    }
    // When the hovered memo changes, both the old and the new button areas are repainted, one
    // pixel wider on each side.
    if (memo != hoverMemo_) {
        if (hoverMemo_)
            update(dropDownButton(hoverMemo_).adjusted(-1, -1, 1, 1));
        hoverMemo_ = memo;
        if (hoverMemo_)
            update(dropDownButton(hoverMemo_).adjusted(-1, -1, 1, 1));
    }
    return false;
}

bool TDesignerWorkspace::PressSpecial(QMouseEvent* event, QPointF point) {
    if (pasteMoving_) {
        // Any press ends a paste move and leaves the objects where they are.
        pasteMoving_ = false;
        setMode(TbwkWorkspaceMode::None);
        mouseDown_ = false;
        markModified();
        finishAction();
        return true;
    }
    // event->position() and dropDownButton are both in widget pixels.
    if (hoverMemo_ && event->button() == Qt::LeftButton &&
        dropDownButton(hoverMemo_).contains(event->position().toPoint())) {
        mouseDown_ = false;
        OpenFieldList(hoverMemo_);
        return true;
    }
    switch (tool_) {
    case TbwkDesignerTool::Hand:
        // Global coordinates stay fixed while the scroll area moves the workspace under the mouse.
        handFrom_ = event->globalPosition().toPoint();
        return true;
    case TbwkDesignerTool::Zoom:
        if (event->button() == Qt::RightButton) {
            // A right click zooms out. From 2 upward it steps by whole units (3 → 2). Above 0.4 it
            // steps by quarters (1 → 0.75). At 0.4 or below the zoom is unchanged, and zoomAt then
            // does nothing.
            const double zoom = Zoom() >= 2 ? Zoom() - 1 : Zoom() > 0.4 ? Zoom() - 0.25 : Zoom();
            mouseDown_ = false;
            zoomAt(point, zoom);
            return true;
        }
        // A left press starts a rubber band, as with the text tool. releaseZoom then decides
        // between zooming to the band and treating it as a click.
        [[fallthrough]];
    case TbwkDesignerTool::Text:
        setMode(TbwkWorkspaceMode::RubberBand);
        rubberBand_ = QRect(event->position().toPoint(), QSize(1, 1));
        return true;
    case TbwkDesignerTool::FormatPainter:
        return true;
    case TbwkDesignerTool::Select:
        break;
    }
    // Claims the press when a guide was gripped on hover.
    return Mode() == TbwkWorkspaceMode::MoveGuide;
}

bool TDesignerWorkspace::MoveSpecial(QMouseEvent* event, QPointF point) {
    if (tool_ == TbwkDesignerTool::Hand) {
        if (QScrollArea* area = scrollAreaOf(this)) {
            const QPoint now = event->globalPosition().toPoint();
            // Measured from the last move event, after which handFrom_ advances, so each event
            // scrolls by only the new movement.
            const QPoint delta = now - handFrom_;
            // The page follows the raw movement; where it cannot scroll further the reference
            // point simply moves on with the mouse.
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - delta.x());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - delta.y());
            handFrom_ = now;
        }
        return true;
    }
    // The guide moves in grid-quantised steps. Its text is parsed again each time, counts as 0
    // when it is not a number, and is written back rounded.
    if (Mode() == TbwkWorkspaceMode::MoveGuide && movingGuide_.index >= 0) {
        const TbwkGridMove move = takeGridMove(point, event->modifiers());
        QStringList* list = guides(movingGuide_.orientation);
        // A movement below one grid step does nothing yet. An index past the end of the list is
        // ignored.
        if (move.IsZero() || !list || movingGuide_.index >= list->size())
            return true;
        const double d = movingGuide_.orientation == Qt::Vertical ? move.dx : move.dy;
        const double value =
            bw::numbers::tryParseFloat(list->at(movingGuide_.index)).value_or(0) + d;
        (*list)[movingGuide_.index] = bw::numbers::formatFloat(roundTo8Decimals(value));
        markModified();
        update();
        return true;
    }
    return false;
}

bool TDesignerWorkspace::ReleaseSpecial(QMouseEvent* event, QPointF point) {
    // Every tool except Select consumes the release.
    switch (tool_) {
    case TbwkDesignerTool::Zoom:
        releaseZoom(event);
        return true;
    case TbwkDesignerTool::Text:
        releaseText(point);
        return true;
    case TbwkDesignerTool::FormatPainter:
        paintFormat(point);
        return true;
    case TbwkDesignerTool::Hand:
        return true;
    case TbwkDesignerTool::Select:
        break;
    }
    if (Mode() == TbwkWorkspaceMode::MoveGuide && movingGuide_.index >= 0) {
        QStringList* list = guides(movingGuide_.orientation);
        if (list && movingGuide_.index < list->size()) {
            const double value =
                bw::numbers::tryParseFloat(list->at(movingGuide_.index)).value_or(0);
            const double extent =
                movingGuide_.orientation == Qt::Vertical ? pageArea().width() : pageArea().height();
            // A guide released within kGuideDropEdge of either page edge, or beyond it, is
            // removed. On a page 500 wide that means x below 3 or above 497.
            if (value < kGuideDropEdge || value > extent - kGuideDropEdge) {
                list->removeAt(movingGuide_.index);
                markModified();
            }
        }
        movingGuide_ = {};
        return true;
    }
    // Any other release clears the snap lines drawn during the drag.
    virtualGuides_.clear();
    return false;
}

void TDesignerWorkspace::zoomAt(QPointF point, double zoom) {
    // An unchanged zoom does nothing, which also covers the lowest zoom-out step.
    if (zoom == Zoom())
        return;
    SetScale(zoom);
    if (OnZoomChanged)
        OnZoomChanged(zoom);
    // The clicked point comes to the middle of the visible area.
    if (QScrollArea* area = scrollAreaOf(this)) {
        // point is in page units, and times the zoom it becomes workspace pixels. Margins of half
        // the viewport around it centre it, as far as scrolling allows.
        const QPoint at = mapTo(area->widget(), (point * zoom).toPoint());
        area->ensureVisible(at.x(), at.y(), area->viewport()->width() / 2,
                            area->viewport()->height() / 2);
    }
}

void TDesignerWorkspace::releaseZoom(QMouseEvent* event) {
    const QRect band = rubberBand_.normalized();
    rubberBand_ = QRect();
    setMode(TbwkWorkspaceMode::None);
    // Only a band wider and taller than 5 pixels zooms to fit. Anything smaller counts as a click.
    if (band.width() > 5 && band.height() > 5) {
        // The band fills the visible area.
        QScrollArea* area = scrollAreaOf(this);
        const QSize visible = area ? area->viewport()->size() : size();
        // Leaves 16 pixels of the viewport free. For example, a viewport of 816 × 616 and a band
        // of 200 × 100 give min(4, 6) = 4, so the zoom is multiplied by 4.
        const double ratio = std::min(double(visible.width() - 16) / band.width(),
                                      double(visible.height() - 16) / band.height());
        // Converted to page units before the scale changes, then scaled by the new zoom so the
        // band's corner scrolls to the viewport's top-left.
        const QPointF topLeft = QPointF(band.topLeft()) / Zoom();
        const double zoom = ratio * Zoom();
        SetScale(zoom);
        if (OnZoomChanged)
            OnZoomChanged(zoom);
        if (area) {
            const QPoint at = mapTo(area->widget(), (topLeft * zoom).toPoint());
            area->horizontalScrollBar()->setValue(at.x());
            area->verticalScrollBar()->setValue(at.y());
        }
        return;
    }
    // A left click zooms in: by whole units from 1 upward, by quarters below 1.
    if (event->button() == Qt::LeftButton)
        zoomAt(toPage(event->position()), Zoom() >= 1 ? Zoom() + 1 : Zoom() + 0.25);
}

void TDesignerWorkspace::releaseText(QPointF point) {
    const QRect band = rubberBand_.normalized();
    rubberBand_ = QRect();
    setMode(TbwkWorkspaceMode::None);
    // A band of at least 5 pixels each way creates a new memo. Anything smaller is treated as a
    // click.
    if (band.width() >= 5 && band.height() >= 5) {
        QRectF r(QPointF(band.topLeft()) / Zoom(), QSizeF(band.size()) / Zoom());
        if (AlignToGrid()) {
            // Left, top, width and height are each floored to whole grid steps. For example, 23 on
            // a grid of 10 becomes 20.
            const auto down = [](double v, double step) { return std::floor(v / step) * step; };
            r = QRectF(down(r.left(), GridX()), down(r.top(), GridY()), down(r.width(), GridX()),
                       down(r.height(), GridY()));
        }
        // Dot-matrix pages use the registered TbwkDMPMemoView class when it is found. Otherwise
        // the plain memo class is used.
        const ClassInfo* memoClass =
            isDotMatrixPage() ? FindReportClass(u"TbwkDMPMemoView") : nullptr;
        if (!memoClass)
            memoClass = &TbwkMemoView::staticClassInfo();
        auto* memo = dynamic_cast<TbwkCustomMemoView*>(InsertObjectAt(*memoClass, 0, r));
        StartInplaceEdit(memo);
        return;
    }
    // A click starts in-place editing of the last memo in Objects() under the point.
    for (int i = int(Objects().size()) - 1; i >= 0; --i) {
        auto* memo = dynamic_cast<TbwkCustomMemoView*>(Objects()[i]);
        if (memo && PageRect(memo).contains(point)) {
            Select({memo});
            StartInplaceEdit(memo);
            return;
        }
    }
}

void TDesignerWorkspace::paintFormat(QPointF point) {
    // Works only when exactly one memo is selected as the source.
    const auto* source =
        Selection().size() == 1 ? dynamic_cast<TbwkCustomMemoView*>(Selection().first()) : nullptr;
    if (!source)
        return;
    for (int i = int(Objects().size()) - 1; i >= 0; --i) {
        auto* memo = dynamic_cast<TbwkCustomMemoView*>(Objects()[i]);
        if (!memo || memo == source || !PageRect(memo).contains(point))
            continue;
        // A protected memo under the point ends the search, and nothing is changed.
        if (memo->Restrictions() & rfDontModify)
            return;
        // Copies appearance only: color, font, frame, alignment, word wrap and rotation. Text and
        // data binding stay as they are.
        memo->Color = source->Color;
        memo->SetFont(*source->Font());
        memo->SetParentFont(source->ParentFont());
        memo->Frame().Assign(source->Frame());
        memo->HAlign = source->HAlign;
        memo->VAlign = source->VAlign;
        memo->WordWrap = source->WordWrap;
        memo->SetRotation(source->Rotation());
        markModified();
        update();
        return;
    }
}

// ---- the field list

void TDesignerWorkspace::OpenFieldList(TbwkCustomMemoView* memo) {
    // Opens only for a memo that sits on a data band with fields and that may be modified.
    TbwkDataSet* source = bandSourceWithFields(memo);
    if (!source || (memo->Restrictions() & rfDontModify))
        return;
    // Any previous list is replaced.
    delete fieldList_;
    fieldList_ = new QListWidget(this);
    fieldList_->setWindowFlags(Qt::Popup);
    fieldList_->setAttribute(Qt::WA_DeleteOnClose);
    fieldList_->resize(140, 162);
    QStringList fields;
    source->GetFieldList(fields);
    for (const QString& field : fields) {
        auto* item = new QListWidgetItem(field, fieldList_);
        item->setSizeHint(QSize(0, 16));
        // The field the memo is already bound to is preselected.
        if (field == memo->DataField)
            fieldList_->setCurrentItem(item);
    }
    // Under the memo's right edge, but not left of the workspace.
    const QRect box = toScreen(PageRect(memo));
    QPoint at = mapToGlobal(QPoint(box.right() - 140, box.bottom()));
    // The list is 140 pixels wide, so its right edge lines up with the memo's. It is pulled right
    // when it would start left of the workspace.
    at.setX(std::max(at.x(), mapToGlobal(QPoint(0, 0)).x()));
    fieldList_->move(at);
    // The click handler reaches the memo through target and leaves it alone when target.get() is
    // null. It binds the memo to the data set found when the list opened.
    Ref<TbwkComponent> target(memo);
    connect(fieldList_, &QListWidget::itemClicked, this,
            [this, target, source](QListWidgetItem* item) {
                if (auto* m = static_cast<TbwkCustomMemoView*>(target.get())) {
                    m->SetDataSet(source);
                    m->DataField = item->text();
                    markModified();
                    reportModified();
                    update();
                }
                // The list closes after any click, even when the memo is gone.
                fieldList_->close();
            });
    fieldList_->show();
}

// ---- painting

void TDesignerWorkspace::PaintPageDecorations(QPainter& painter) {
    auto* page = dynamic_cast<TbwkReportPage*>(Page());
    if (!page)
        return;
    // Column lines are drawn only for multi-column pages. Positions that are not a number, or are
    // zero, are skipped, and each of the rest is scaled by bw01cm and the zoom.
    if (page->Columns() > 1) {
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        for (const QString& text : page->ColumnPositions) {
            const double mm = bw::numbers::tryParseFloat(text).value_or(0);
            if (mm == 0)
                continue;
            const int x = qRound(mm * bw::numbers::bw01cm * Zoom());
            painter.drawLine(x, 0, x, height());
        }
    }
    if (showGuides_) {
        painter.setPen(kGuideColor);
        // Entries read as kNoGuide are skipped.
        for (double x : guidePositions(Qt::Vertical))
            if (x != kNoGuide)
                painter.drawLine(qRound(x * Zoom()), 0, qRound(x * Zoom()), height());
        for (double y : guidePositions(Qt::Horizontal))
            if (y != kNoGuide)
                painter.drawLine(0, qRound(y * Zoom()), width(), qRound(y * Zoom()));
    }
}

void TDesignerWorkspace::PaintOverlay(QPainter& painter) {
    // Drawn only while the hovered memo is still one of the page's objects.
    if (hoverMemo_ && Objects().contains(hoverMemo_)) {
        const QRect button = dropDownButton(hoverMemo_);
        painter.fillRect(
            button, bw::platform::toQColor(bw::platform::systemColor(bw::platform::colorBtnFace)));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(button.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        const QPoint c = button.center();
        // Three rows of 7, 5 and 3 pixels form a small downward triangle.
        for (int i = 0; i < 3; ++i)
            painter.drawLine(c.x() - 3 + i, c.y() - 1 + i, c.x() + 3 - i, c.y() - 1 + i);
    }
    if (!virtualGuides_.isEmpty()) {
        painter.setPen(kGuideColor);
        // Stored in page units and scaled by the zoom here.
        for (const TbwkGuideItem& g : virtualGuides_)
            painter.drawLine(QPointF(g.x1, g.y1) * Zoom(), QPointF(g.x2, g.y2) * Zoom());
    }
    // A preview of a guide being dragged in, at the position dragMoveEvent last computed.
    if (dropGuide_) {
        painter.setPen(kGuideColor);
        if (dropGuideOrientation_ == Qt::Vertical)
            painter.drawLine(qRound(dropGuide_->x() * Zoom()), 0, qRound(dropGuide_->x() * Zoom()),
                             height());
        else
            painter.drawLine(0, qRound(dropGuide_->y() * Zoom()), width(),
                             qRound(dropGuide_->y() * Zoom()));
    }
}

// ---- keys

void TDesignerWorkspace::keyPressEvent(QKeyEvent* event) {
    // Escape cancels a paste move: the mode ends and DeleteObjects is called instead of placing
    // the objects.
    if (event->key() == Qt::Key_Escape && pasteMoving_) {
        pasteMoving_ = false;
        setMode(TbwkWorkspaceMode::None);
        DeleteObjects();
        return;
    }
    TbwkDesignerWorkspace::keyPressEvent(event);
}

// ---- drag and drop

void TDesignerWorkspace::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // A drag is accepted only on unlocked report pages, and only for a data field, or for a guide
    // while guides are shown.
    if (!isReportPage() || Locked() ||
        !(data->hasFormat(kDataFieldMime) || (showGuides_ && data->hasFormat(kGuideMime)))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TDesignerWorkspace::dragMoveEvent(QDragMoveEvent* event) {
    const QPointF point = toPage(event->position());
    if (event->mimeData()->hasFormat(kGuideMime)) {
        // The guide payload "v" means a vertical guide; anything else means horizontal.
        dropGuideOrientation_ =
            event->mimeData()->data(kGuideMime) == "v" ? Qt::Vertical : Qt::Horizontal;
        QPointF at = point;
        // Snapped on both axes, so the preview shows where the guide will land.
        if (AlignToGrid())
            at = QPointF(SnapToGrid(at.x(), GridX(), true), SnapToGrid(at.y(), GridY(), true));
        dropGuide_ = at;
    } else {
        // Other drags show no guide preview.
        dropGuide_.reset();
    }
    update();
    event->acceptProposedAction();
}

void TDesignerWorkspace::dragLeaveEvent(QDragLeaveEvent*) {
    dropGuide_.reset();
    update();
}

void TDesignerWorkspace::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const QPointF point = toPage(event->position());
    if (data->hasFormat(kGuideMime)) {
        dropGuideOrientation_ = data->data(kGuideMime) == "v" ? Qt::Vertical : Qt::Horizontal;
        // Uses the previewed, grid-snapped position when there is one, otherwise the raw drop
        // point.
        const QPointF at = dropGuide_.value_or(point);
        dropGuide_.reset();
        AddGuide(dropGuideOrientation_, dropGuideOrientation_ == Qt::Vertical ? at.x() : at.y());
    } else if (data->hasFormat(kDataFieldMime)) {
        TbwkFieldDropOptions options;
        // The options arrive as words in their own format, and each word found turns on its
        // option.
        const QByteArray words = data->data(kDataFieldOptionsMime);
        if (words.contains("field"))
            options |= TbwkFieldDropOption::InsertField;
        if (words.contains("caption"))
            options |= TbwkFieldDropOption::InsertCaption;
        DropDataField(QString::fromUtf8(data->data(kDataFieldMime)), point, options);
    }
    event->acceptProposedAction();
}

// Drops a data-field reference at point, either onto a barcode there or as a new memo, optionally
// with a caption memo above it. Returns the objects made or changed, caption first. The result is
// empty when there is no page or no memo could be inserted.
QList<TbwkComponent*> TDesignerWorkspace::DropDataField(const QString& item, QPointF point,
                                                        TbwkFieldDropOptions options) {
    QList<TbwkComponent*> made;
    if (!Page())
        return made;
    const std::optional<TbwkFieldReference> reference = SplitFieldReference(item);
    // The reference resolves only when its alias names a data set of this report that has the
    // field.
    TbwkDataSet* source =
        reference ? DataSetList::FindByUserName(reference->alias, Page()->Report()) : nullptr;
    const bool resolved = source && source->HasField(reference->field);
    // The memo is sized for 10 characters, unless the resolved field has a display width, which is
    // capped at 100.
    int characters = 10;
    if (resolved) {
        const int width = source->FieldDisplayWidth(reference->field);
        if (width > 0)
            characters = std::min(width, 100);
    }
    // A field dropped onto a barcode becomes its value.
    if (auto* barcode = dynamic_cast<TbwkBarCodeView*>(ObjectAt(point));
        barcode && !(barcode->Restrictions() & rfDontModify)) {
        // The barcode is bound to the field only when InsertField is set. Otherwise its binding is
        // cleared, and only its text refers to the item.
        if (resolved && (options & TbwkFieldDropOption::InsertField)) {
            barcode->SetDataSet(source);
            barcode->DataField = reference->field;
        } else {
            barcode->SetDataSet(nullptr);
            barcode->DataField.clear();
        }
        QString expression = item;
        // Surrounding angle brackets are dropped: "<a.b>" becomes "a.b". With no closing '>', only
        // the first character is removed.
        if (expression.startsWith(u'<'))
            expression = expression.mid(1).chopped(expression.endsWith(u'>') ? 1 : 0);
        barcode->Text = QStringLiteral("[") + expression + QStringLiteral("]");
        barcode->ApplyAutoSize();
        made.append(barcode);
        Select(made);
        markModified();
        reportModified();
        return made;
    }
    const double gridX = GridX(), gridY = GridY();
    // Allows 8 units per character, rounded to whole grid steps, with at least one step. For
    // example, 10 characters on a grid of 6 give round(80 / 6) = 13 steps, which is 78.
    const double width = std::max(gridX, std::round(characters * 8 / gridX) * gridX);
    const double height = std::max(gridY, std::round(SampleTextHeight / gridY) * gridY);
    // The memo starts 8 units up and to the left of the drop point.
    const QPointF origin = point - QPointF(8, 8);
    const ClassInfo* memoClass = isDotMatrixPage() ? FindReportClass(u"TbwkDMPMemoView") : nullptr;
    if (!memoClass)
        memoClass = &TbwkMemoView::staticClassInfo();

    auto* memo = dynamic_cast<TbwkCustomMemoView*>(
        InsertObjectAt(*memoClass, 0, QRectF(origin, QSizeF(width, height))));
    if (!memo)
        return made;
    const QString field = resolved ? reference->field : item;
    const QString wanted = nameFromField(field);
    // The name made from the field is used only when it is not "Memo" in any letter case and no
    // object in the report already has it. Otherwise the inserted memo keeps its own name.
    if (!wanted.isEmpty() && wanted.compare(QLatin1String("Memo"), Qt::CaseInsensitive) != 0 &&
        !Page()->Report()->FindObject(wanted))
        memo->SetName(wanted);
    if (resolved && (options & TbwkFieldDropOption::InsertField)) {
        memo->SetDataSet(source);
        memo->DataField = reference->field;
        // A bound memo shows the item exactly as given, brackets included.
        memo->SetObjectText(QStringLiteral("[") + item + QStringLiteral("]"));
    } else {
        QString expression = item;
        if (expression.startsWith(u'<'))
            expression = expression.mid(1).chopped(expression.endsWith(u'>') ? 1 : 0);
        memo->SetObjectText(QStringLiteral("[") + expression + QStringLiteral("]"));
    }
    // When set, the sample-format callback styles both the value memo and the caption memo.
    if (OnApplySampleFormat)
        OnApplySampleFormat(memo);
    made.append(memo);
    if (options & TbwkFieldDropOption::InsertCaption) {
        // The caption sits directly above the value memo with the same width and height, and shows
        // the field name.
        auto* caption = dynamic_cast<TbwkCustomMemoView*>(InsertObjectAt(
            *memoClass, 0, QRectF(origin - QPointF(0, height), QSizeF(width, height))));
        if (caption) {
            caption->SetObjectText(field);
            if (OnApplySampleFormat)
                OnApplySampleFormat(caption);
            // Prepended so the caption comes first in the result and in the selection.
            made.prepend(caption);
        }
    }
    Select(made);
    if (OnObjectInserted)
        for (TbwkComponent* c : made)
            OnObjectInserted(c);
    // Clears the pending insertion class.
    SetInsertion(nullptr, 0, 0, 0);
    markModified();
    reportModified();
    return made;
}

} // namespace bw::designer
