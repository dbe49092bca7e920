#pragma once

#include "designer/workspace/TbwkDesignerWorkspace.h"

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <optional>

namespace bw::report {
class TbwkCustomMemoView;
}

namespace bw::designer {

// What the mouse does in the report designer's workspace.
enum class TbwkDesignerTool : int { Select = 0, Hand = 1, Zoom = 2, Text = 3, FormatPainter = 4 };

// One alignment line of the current drag, in page units.
struct TbwkGuideItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const TbwkGuideItem&) const = default;
};
using TbwkVirtualGuides = QList<TbwkGuideItem>;

// What a field dropped from the data tree makes: a memo bound to the field (or holding its
// expression), and a caption memo with the field's name above it.
enum class TbwkFieldDropOption { InsertField = 1, InsertCaption = 2 };
Q_DECLARE_FLAGS(TbwkFieldDropOptions, TbwkFieldDropOption)

// The drag-and-drop formats the workspace takes: a data-tree item (the text of the item; the
// options as "field" and "caption" words in the second format), and a guide from a ruler ("h"
// for a horizontal line, from the horizontal ruler; "v" for a vertical one).
inline constexpr const char* kDataFieldMime = "application/x-bwk-data-field";
inline constexpr const char* kDataFieldOptionsMime = "application/x-bwk-data-field-options";
inline constexpr const char* kGuideMime = "application/x-bwk-guide";

// The report designer's workspace: the general one with the designer's tools (hand, zoom, text,
// format painter), the page guides with snapping and the alignment lines of a drag, the
// drop-down field list of memos on data bands, pasted objects following the mouse, and fields
// and guides dropped onto the page.
class TDesignerWorkspace : public TbwkDesignerWorkspace {
    Q_OBJECT

public:
    explicit TDesignerWorkspace(QWidget* parent);
    ~TDesignerWorkspace() override;

    void SetTool(TbwkDesignerTool tool);
    TbwkDesignerTool Tool() const { return tool_; }
    void SetShowGuides(bool on);
    bool ShowGuides() const { return showGuides_; }
    // The designer's drop-down field list option.
    void SetShowDropDown(bool on) { showDropDown_ = on; }

    // Pasted objects (the selection) follow the mouse until the next click; Esc deletes them.
    void StartPasteMove();
    bool PasteMoving() const { return pasteMoving_; }

    const TbwkVirtualGuides& VirtualGuides() const { return virtualGuides_; }
    bw::report::TbwkCustomMemoView* HoverMemo() const { return hoverMemo_; }
    // Opens the list of the fields of the memo's band's data source under the memo.
    void OpenFieldList(bw::report::TbwkCustomMemoView* memo);
    QListWidget* FieldList() const { return fieldList_; }

    // Makes the memo of a data-tree item dropped at a point (page units); returns the objects
    // made (the field memo, then its caption), which are selected.
    QList<bw::report::TbwkComponent*> DropDataField(const QString& item, QPointF point,
                                                    TbwkFieldDropOptions options);
    // Adds a guide at a position (page units): vertical lines go to the page's VGuides.
    void AddGuide(Qt::Orientation orientation, double position);

    // The height of the designer's sample font for dropped fields, and the format it applies.
    double SampleTextHeight = 18.89765;
    std::function<void(bw::report::TbwkComponent*)> OnApplySampleFormat;
    // After a dropped field was made (the designer's insert-object event).
    std::function<void(bw::report::TbwkComponent*)> OnObjectInserted;
    // The zoom tool changed the zoom.
    std::function<void(double)> OnZoomChanged;

protected:
    void CheckMove(double& dx, double& dy, bool& skip) override;
    bool HoverSpecial(QPointF point) override;
    bool PressSpecial(QMouseEvent* event, QPointF point) override;
    bool ReleaseSpecial(QMouseEvent* event, QPointF point) override;
    bool MoveSpecial(QMouseEvent* event, QPointF point) override;
    void PaintPageDecorations(QPainter& painter) override;
    void PaintOverlay(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct MovingGuide {
        Qt::Orientation orientation = Qt::Vertical;
        int index = -1;
    };
    QStringList* guides(Qt::Orientation orientation) const;
    // The guide positions of the page (page units).
    QList<double> guidePositions(Qt::Orientation orientation) const;
    void collectVirtualGuides(const QRectF& moving);
    QRect dropDownButton(const bw::report::TbwkCustomMemoView* memo) const;
    void zoomAt(QPointF point, double zoom);
    void releaseZoom(QMouseEvent* event);
    void releaseText(QPointF point);
    void paintFormat(QPointF point);

    TbwkDesignerTool tool_ = TbwkDesignerTool::Select;
    bool showGuides_ = false;
    bool showDropDown_ = true;
    bool pasteMoving_ = false;
    bool pasteMoveStarted_ = false;
    TbwkVirtualGuides virtualGuides_;
    MovingGuide movingGuide_;
    bw::report::TbwkCustomMemoView* hoverMemo_ = nullptr;
    QPointer<QListWidget> fieldList_;
    QPoint handFrom_;
    // A guide or field being dragged over the page (page units), drawn until the drop.
    std::optional<QPointF> dropGuide_;
    Qt::Orientation dropGuideOrientation_ = Qt::Vertical;
};

} // namespace bw::designer

Q_DECLARE_OPERATORS_FOR_FLAGS(bw::designer::TbwkFieldDropOptions)
