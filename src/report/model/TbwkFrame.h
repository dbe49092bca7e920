#pragma once

#include "core/PropertyRegistry.h"

namespace bw::report {

class TbwkFrame;

enum TbwkFrameStyle : int {
    fsSolid,
    fsDash,
    fsDot,
    fsDashDot,
    fsDashDotDot,
    fsDouble,
    fsAltDot,
    fsSquare
};

// Frame sides as a set: bit values ftLeft 1, ftRight 2, ftTop 4, ftBottom 8.
enum TbwkFrameTyp : int { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };

// One side of a frame. A side's property is written to templates only when it differs from the
// frame's own value of that property.
class TbwkFrameLine : public Persistent {
    BW_DECLARE_CLASS

public:
    explicit TbwkFrameLine(TbwkFrame* frame = nullptr) : frame_(frame) {}
    TbwkFrame* Frame() const { return frame_; }

    int Color = 0;
    TbwkFrameStyle Style = fsSolid;
    double Width = 1;

    void Assign(const TbwkFrameLine& other);

private:
    TbwkFrame* frame_;
};

// The frame of a view or page: which sides are drawn, their colour, style and width (each side
// may differ), and a drop shadow.
class TbwkFrame : public Persistent {
    BW_DECLARE_CLASS

public:
    TbwkFrame();
    TbwkFrame(const TbwkFrame&) = delete;
    TbwkFrame& operator=(const TbwkFrame&) = delete;

    int Color() const { return color_; }
    TbwkFrameStyle Style() const { return style_; }
    double Width() const { return width_; }
    // Each also sets the same value on all four sides.
    void SetColor(int color);
    void SetStyle(TbwkFrameStyle style);
    void SetWidth(double width);

    bool DropShadow = false;
    int ShadowColor = 0;
    double ShadowWidth = 4;
    int Typ = 0;

    TbwkFrameLine& LeftLine() { return left_; }
    TbwkFrameLine& TopLine() { return top_; }
    TbwkFrameLine& RightLine() { return right_; }
    TbwkFrameLine& BottomLine() { return bottom_; }
    const TbwkFrameLine& LeftLine() const { return left_; }
    const TbwkFrameLine& TopLine() const { return top_; }
    const TbwkFrameLine& RightLine() const { return right_; }
    const TbwkFrameLine& BottomLine() const { return bottom_; }

    // Copies every field and the four sides.
    void Assign(const TbwkFrame& other);

private:
    int color_ = 0;
    TbwkFrameStyle style_ = fsSolid;
    double width_ = 1;
    TbwkFrameLine left_{this}, top_{this}, right_{this}, bottom_{this};
};

} // namespace bw::report
