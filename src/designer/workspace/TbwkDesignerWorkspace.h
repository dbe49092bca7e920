#pragma once

#include "core/Ref.h"
#include "designer/workspace/BandStacking.h"
#include "designer/workspace/DesignerGrid.h"
#include "designer/workspace/SizeHandles.h"
#include "designer/workspace/TInplaceMemo.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

namespace bw {
class ClassInfo;
}

namespace bw::report {
class TbwkComponent;
class TbwkPage;
class TbwkBand;
class TbwkCustomMemoView;
} // namespace bw::report

namespace bw::designer {

class TMarginsPanel;

// What the mouse is doing in the workspace.
enum class TbwkWorkspaceMode {
    None,
    Move,               // dragging the selection
    Size,               // sizing the single selected object by a handle
    SizeBand,           // dragging a band's bottom (a vertical band's right) edge
    SizeGroup,          // scaling a multi-selection by its bottom-right corner
    InplaceEditPending, // Alt over a memo: a click starts editing its text in place
    RubberBand,
    InsertObject,
    InsertLine,
    MoveGuide,
    Container, // a container object handles the mouse itself
};

// Whether the pointer movement with Alt inverts aligning to the grid (the mouse) or not (keys).
enum class TbwkAltAligns { No, Yes };

// The designer's canvas: one page of a report at a zoom factor with its grid, margins and
// columns, the bands stacked automatically, on which objects are selected, moved, sized and
// drawn with the mouse and the keys, and memo texts are typed in place. Lengths are report
// pixels at zoom 1 (page units) unless a name says screen; the widget's (0, 0) is the page's
// top-left margin corner. The designer window owns one workspace, points it at the page it
// shows and listens to its events.
//
// The widget lies on a margins panel that represents the whole sheet; SetOrigin places that
// panel in the widget the workspace was created in.
class TbwkDesignerWorkspace : public QWidget {
    Q_OBJECT

public:
    explicit TbwkDesignerWorkspace(QWidget* parent);
    ~TbwkDesignerWorkspace() override;

    // ---- the page
    // Shows a page (none: nothing) with nothing selected but the page itself; stacks its bands.
    void SetPage(bw::report::TbwkPage* page);
    bw::report::TbwkPage* Page() const { return page_; }
    // Every object of the page, flattened: bands first in stacked order, then the others.
    const QList<bw::report::TbwkComponent*>& Objects() const { return objects_; }
    // The selected objects; the page itself when nothing else is selected.
    const QList<bw::report::TbwkComponent*>& Selection() const { return selection_; }
    bool PageSelected() const;
    // Replaces the selection (completed with group members); an empty list selects the page.
    void Select(const QList<bw::report::TbwkComponent*>& objects);
    void SelectAll();
    // Completes the selection with the members of its groups, raises OnSelectionChanged and
    // repaints.
    void SelectionChanged();
    // Forgets the objects and the selection (before the page is rebuilt, as undo does).
    void ClearObjects();

    // ---- settings
    // Page size and margins in screen pixels at zoom 1; re-applies the zoom and re-stacks.
    void SetPageDimensions(double width, double height, const QMarginsF& margins);
    // Places the margins panel (the sheet) at point of the workspace's parent.
    void SetOrigin(QPoint point);
    void SetScale(double zoom);
    double Zoom() const { return zoom_; }
    void SetGridType(TbwkGridType type);
    TbwkGridType GridType() const { return gridType_; }
    void SetGridSize(double x, double y);
    double GridX() const { return gridX_; }
    double GridY() const { return gridY_; }
    void SetShowGrid(bool on);
    void SetAlignToGrid(bool on);
    bool AlignToGrid() const { return alignToGrid_; }
    void SetLCDGrid(bool on);
    void SetShowBandCaptions(bool on);
    double CaptionHeight() const { return captionHeight_; }
    void SetFreeBandPlacement(bool on);
    void SetBandGap(double gap);
    void SetShowEdges(bool on);
    void SetColor(QColor color);
    QColor Color() const { return color_; }
    TMarginsPanel* MarginsPanel() const { return marginsPanel_; }

    // Starts inserting objects of a class (none ends it). Flags choose a palette variant; the
    // default size is used for a click without a drag.
    void SetInsertion(const bw::ClassInfo* cls, int flags, double defaultWidth,
                      double defaultHeight);
    const bw::ClassInfo* InsertionClass() const { return insertion_.cls; }
    int InsertionFlags() const { return insertion_.flags; }

    // ---- operations
    // Deletes the selection but objects that refuse it (rfDontDelete). An object from an
    // ancestor report stops the deletion with a bw::Exception; those deleted before it stay.
    void DeleteObjects();
    // OnEdit when exactly one object is selected.
    void EditObject();
    void GroupSelection();
    void UngroupSelection();
    // Stacks the bands and puts views into them (see StackBands); rebuilds the objects list.
    void AdjustBands(TbwkReparent reparent);
    // Creates an object of a class as the designer does in a rectangle (page units) of the
    // page: a unique name, the band its top lies in as parent, added to the objects and made the
    // only selection. The report is marked modified. Returns the new object.
    bw::report::TbwkComponent* InsertObjectAt(const bw::ClassInfo& cls, int flags,
                                              const QRectF& bounds);
    // Starts editing a memo's text over it.
    void StartInplaceEdit(bw::report::TbwkCustomMemoView* memo);
    // Ends in-place editing; Apply gives the memo the typed text.
    void EndInplaceEdit(TbwkInplaceEnd end);
    TInplaceMemo* InplaceEditor() const { return inplace_; }

    // While locked the mouse and keys are ignored and only the background is painted; Lock also
    // ends inserting.
    void Lock();
    void Unlock();
    bool Locked() const { return disabled_; }

    TbwkWorkspaceMode Mode() const { return mode_; }
    // While a multi-selection is scaled by its corner: the scale factors so far (1, 1 otherwise).
    QSizeF GroupScale() const;
    // A change not yet reported through OnModified (reported at the end of each mouse or key
    // action, then cleared).
    bool Modified() const { return modified_; }

    // ---- geometry
    // An object's rectangle on the page (page units).
    static QRectF PageRect(const bw::report::TbwkComponent* object);
    // The topmost object under a point (page units): the one a click takes.
    bw::report::TbwkComponent* ObjectAt(QPointF point) const;
    // The rectangle of the selection (page units), or an empty one for the page.
    QRectF SelectionRect() const;

    // ---- events for the designer window
    std::function<void()> OnModified;
    std::function<void()> OnEdit;
    // Create an object of the insertion class in the rectangle (page units); without a handler
    // the workspace inserts it itself (InsertObjectAt).
    std::function<void(const QRectF&)> OnInsert;
    std::function<void()> OnSelectionChanged;
    // The selection's rectangle, or the mouse point (empty size) when nothing is selected.
    std::function<void(const QRectF&)> OnNotifyPosition;
    std::function<void()> OnTopLeftChanged;
    // The workspace's popup menu at a screen point (a right click).
    std::function<void(QPoint)> OnContextMenu;

    // How many paints ran and how long the last one took (the benchmark reads them).
    qint64 PaintCount() const { return paintCount_; }
    qint64 LastPaintNanoseconds() const { return lastPaintNs_; }

protected:
    // Lets a subclass adjust every movement before it is applied (snapping to guides); skip
    // drops the movement.
    virtual void CheckMove(double& dx, double& dy, bool& skip);
    // The subclass's hover handling for a mouse move without the button (guides, tools); true
    // when it set the mode and cursor itself.
    virtual bool HoverSpecial(QPointF point) { return false; }
    // The subclass's part of a mouse press before the general one; true when it handled it.
    virtual bool PressSpecial(QMouseEvent* event, QPointF point) { return false; }
    // The subclass's part of a mouse release before the general one; true when it handled it.
    virtual bool ReleaseSpecial(QMouseEvent* event, QPointF point) { return false; }
    // The subclass's drags (a guide, the hand tool).
    virtual bool MoveSpecial(QMouseEvent* event, QPointF point) { return false; }
    // Drawn after the page background and before the objects (columns, guides, buttons).
    virtual void PaintPageDecorations(QPainter& painter) {}
    // Drawn after the selection marks (virtual guides).
    virtual void PaintOverlay(QPainter& painter) {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override { return false; }

    // ---- shared with the subclass
    QPointF toPage(QPointF screen) const { return screen / zoom_; }
    QRect toScreen(const QRectF& pageRect) const;
    // Applies a movement of the drag from the last point (grid check and CheckMove); the
    // applied movement, zero when nothing moved yet.
    TbwkGridMove takeGridMove(QPointF point, Qt::KeyboardModifiers modifiers);
    void setMode(TbwkWorkspaceMode mode) { mode_ = mode; }
    void notifyPosition(QPointF mouse);
    void markModified() { modified_ = true; }
    // Raises OnModified for a pending change.
    void reportModified();
    // Ends a mouse or key action: stacks bands, reports a changed selection and a change.
    void finishAction();
    bool isReportPage() const;
    bool isDotMatrixPage() const;
    QPointF lastPoint_;
    bool mouseDown_ = false;
    TbwkSizeHandle handle_ = TbwkSizeHandle::None;
    QRectF insertRect_; // the insertion rectangle (page units) while inserting
    QRect rubberBand_;  // screen pixels
    QList<bw::report::TbwkComponent*> selectionAtPress_;
    TbwkBandStacking stacking() const;
    QRectF pageArea() const; // the page inside the margins (page units)
    void scrollIntoView(QPoint screen);
    // Moves the selection by a movement of the drag (the rules of a mouse move).
    void dragMove(const TbwkGridMove& move, Qt::KeyboardModifiers modifiers);
    // Repaints the part of the workspace the selection covers.
    QRect selectionScreenRect() const;

private:
    struct Insertion {
        const bw::ClassInfo* cls = nullptr;
        int flags = 0;
        double defaultWidth = 0, defaultHeight = 0;
    };
    // The images a drag paints from: everything but the selection, and the selection alone,
    // made at the drag's first movement; each frame of the drag copies them.
    struct DragLayers {
        QImage still, moving;
        QPointF moved; // page units since the layers were made
    };

    void applyScale();
    // The mode the insertion class puts the workspace in between presses (None without one).
    TbwkWorkspaceMode insertionMode() const;
    void restack();
    // ---- painting (WorkspacePainting.cpp)
    void paintScene(QPainter& painter, const QRect& area,
                    const QList<bw::report::TbwkComponent*>* leaveOut, bool marks);
    void paintGrid(QPainter& painter, const QRect& area);
    void paintObject(QPainter& painter, bw::report::TbwkComponent* object);
    void paintBand(QPainter& painter, bw::report::TbwkBand* band);
    void paintSelectionMarks(QPainter& painter);
    void paintInsertion(QPainter& painter);
    void makeDragLayers();
    // ---- mouse (WorkspaceMouse.cpp)
    void hover(QPointF point, Qt::KeyboardModifiers modifiers);
    void drag(QMouseEvent* event, QPointF point);
    void dragSize(const TbwkGridMove& move);
    void dragSizeGroup(QPointF point);
    void releaseInsertion();
    void releaseRubberBand();
    void pressSelect(QMouseEvent* event, QPointF point);
    // ---- keys (WorkspaceKeys.cpp)
    void selectNext();
    void selectNearest(int key);
    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    void moveToNeighbour(int key);

    bw::report::TbwkPage* page_ = nullptr;
    // Clears page_ and the lists when the page is freed under the workspace (a reload).
    Ref<bw::report::TbwkComponent> pageAlive_;
    QList<bw::report::TbwkComponent*> objects_;
    QList<bw::report::TbwkComponent*> selection_;
    double zoom_ = 1;
    TbwkGridType gridType_ = TbwkGridType::Centimetres;
    double gridX_ = 3.77953, gridY_ = 3.77953;
    bool showGrid_ = true, alignToGrid_ = true, lcdGrid_ = false;
    bool showBandCaptions_ = true;
    double captionHeight_ = 0;
    bool freeBandPlacement_ = false;
    double bandGap_ = 0;
    bool showEdges_ = true;
    QColor color_{Qt::white};
    double pageWidth_ = 0, pageHeight_ = 0;
    QMarginsF margins_;
    TbwkWorkspaceMode mode_ = TbwkWorkspaceMode::None;
    bool modified_ = false;
    bool disabled_ = false;
    bw::report::TbwkBand* sizingBand_ = nullptr;
    bool altDetached_ = false;
    bool moveStarted_ = false;
    Insertion insertion_;
    TMarginsPanel* marginsPanel_ = nullptr;
    QPointer<TInplaceMemo> inplace_;
    bw::report::TbwkCustomMemoView* inplaceMemo_ = nullptr;
    bw::report::TbwkCustomMemoView* pendingInplace_ = nullptr;
    // Size group: the group's rectangle and each object's rectangle when the drag started.
    QRectF groupStart_, groupNow_;
    QList<QRectF> groupObjectsStart_;
    std::unique_ptr<DragLayers> dragLayers_;
    qint64 paintCount_ = 0;
    qint64 lastPaintNs_ = 0;
};

} // namespace bw::designer
