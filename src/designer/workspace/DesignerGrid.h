#pragma once

namespace bw::designer {

// The grid the workspace draws and snaps to, by the page's units.
enum class TbwkGridType : int {
    Pixels = 0,      // grey dots
    Centimetres = 1, // millimetre lines
    Inches = 2,      // tenth-inch lines
    Dialog = 3,      // black dots
    Characters = 4,  // dots on the character cells
    None = 5,
};

// Whether band caption strips are shown.
enum class TbwkBandCaptions { Hidden, Shown };

// The height of the caption strip drawn above each horizontal band (0 when hidden).
double BandCaptionHeight(TbwkGridType type, TbwkBandCaptions captions);

// The gap put between the top, middle and bottom band sections when bands are stacked.
double SectionGap(TbwkGridType type);

// A drag's movement quantised to the grid. The movement is measured from the drag's last point;
// after it is applied the last point advances by exactly (dx, dy), so the remainder of a step
// carries over to the next movement.
struct TbwkGridMove {
    double dx = 0, dy = 0;
    bool IsZero() const { return dx == 0 && dy == 0; }
};

// With aligning on and both |dx| < gridX and |dy| < gridY nothing moves yet; otherwise each
// component is truncated toward zero to whole grid steps. Without aligning the movement passes.
TbwkGridMove QuantiseToGrid(double dx, double dy, double gridX, double gridY, bool align);

// A position rounded to the nearest whole grid step when aligning (a step of 0 leaves it).
double SnapToGrid(double value, double step, bool align);

} // namespace bw::designer
