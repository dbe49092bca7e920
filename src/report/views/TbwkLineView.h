#pragma once

#include "report/views/TbwkStretcheable.h"

#include <QPoint>

namespace bw::report {

// A line: horizontal or vertical along one frame side (so every frame style applies), or
// diagonal across the object's box, with optional arrow heads at either end.
class TbwkCustomLineView : public TbwkStretcheable {
    BW_DECLARE_CLASS

public:
    explicit TbwkCustomLineView(bw::Component* AOwner = nullptr);

    bool Diagonal = false;
    bool ArrowStart = false, ArrowEnd = false, ArrowSolid = false;
    int ArrowWidth = 5, ArrowLength = 20;

    // A line that is not diagonal first becomes vertical (Width 0, a left frame side) when it
    // is no wider than high, else horizontal (Height 0, a top frame side).
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    QString GetDescription() const override;
    // Palette variants: 0 plain, 1 diagonal, 2 diagonal with an end arrow, 3 with a start
    // arrow, 4 with both.
    void DesignCreated(int variant) override;

private:
    void drawArrow(QPoint tip, QPoint other);
};

class TbwkLineView : public TbwkCustomLineView {
    BW_DECLARE_CLASS

public:
    using TbwkCustomLineView::TbwkCustomLineView;
};

// The wing points of an arrow head with its tip at tip on the line towards other: length and
// half-width in device pixels. Lines within 8 pixels of vertical count as vertical.
struct TbwkArrowHead {
    QPoint tip, wing1, wing2;
};
TbwkArrowHead ArrowHead(QPoint tip, QPoint other, double length, double halfWidth);

} // namespace bw::report
