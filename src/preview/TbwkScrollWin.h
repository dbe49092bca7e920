#pragma once

#include <QAbstractScrollArea>

namespace bw::preview {

// A plain control with its own scroll ranges and positions: for each axis a range (the whole
// extent), a page (the visible extent) and a position kept within 0..range - page. Moving a
// position scrolls the pixels already painted and repaints only the strip uncovered, then
// calls the axis's scrolled hook. The control paints all of its area itself: no background is
// erased for it.
class TbwkScrollWin : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TbwkScrollWin(QWidget* parent = nullptr);

    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int position);
    void SetVertPosition(int position);
    int HorzRange() const { return horz_.range; }
    int VertRange() const { return vert_.range; }
    // A range below the page leaves nothing to scroll; positions are clamped again.
    void SetHorzRange(int range);
    void SetVertRange(int range);
    int HorzPage() const { return horz_.page; }
    int VertPage() const { return vert_.page; }
    void SetHorzPage(int page);
    void SetVertPage(int page);
    // Steps of the scroll bars' arrows and of page up/down (defaults 1 and 10).
    void SetSmallChange(int step);
    void SetLargeChange(int step);
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    // The client area (the viewport), whose size the pages are laid out in.
    int ClientWidth() const;
    int ClientHeight() const;

protected:
    // After a position changed by delta (new - old).
    virtual void HorzScrolled(int delta) {}
    virtual void VertScrolled(int delta) {}

    void scrollContentsBy(int dx, int dy) override;

private:
    struct Axis {
        int range = 0;
        int page = 0;
    };
    void applyRange(Qt::Orientation orientation);

    Axis horz_, vert_;
    int smallChange_ = 1, largeChange_ = 10;
};

} // namespace bw::preview
