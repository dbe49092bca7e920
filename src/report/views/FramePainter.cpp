/*
 * Paints report frames on a canvas in device pixels. PaintFrame draws the optional drop shadow,
 * then sets the frame colour as brush and, for non-solid frames, the view colour as background. It
 * then builds one FrameDrawing and passes it a device line for each side set in the frame's Typ
 * bits. FrameDrawing chooses the pen and geometry from each side's own style, width and colour.
 * Solid and double sides are trimmed or extended at the corners, dashed sides become thick
 * patterned lines, and dotted or square ones become patterned geometric pens over an optional
 * background stroke.
 */
#include "report/views/FramePainter.h"

#include "platform/Canvas.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkFrame.h"
#include "report/views/DeviceGeometry.h"

#include <algorithm>

namespace bw::report {

using bw::platform::Canvas;
using bw::platform::PenCap;
using bw::platform::PenStyle;

namespace {

enum class Side { Left, Right, Top, Bottom };

struct SideLine {
    Side side;
    int x1, y1, x2, y2;
    bool vertical() const { return side == Side::Left || side == Side::Right; }
};

class FrameDrawing {
public:
    FrameDrawing(Canvas& canvas, const TbwkFrame& frame, double scaleX, int viewColor)
        : canvas_(canvas), frame_(frame), scaleX_(scaleX), viewColor_(viewColor) {}

    // Typ is a bit set; each side tests its own ft bit.
    bool has(Side side) const {
        const int bit = side == Side::Left    ? ftLeft
                        : side == Side::Right ? ftRight
                        : side == Side::Top   ? ftTop
                                              : ftBottom;
        return frame_.Typ & bit;
    }

    const TbwkFrameLine& lineOf(Side side) const {
        switch (side) {
        case Side::Left:
            return frame_.LeftLine();
        case Side::Right:
            return frame_.RightLine();
        case Side::Top:
            return frame_.TopLine();
        case Side::Bottom:
            return frame_.BottomLine();
        }
        Q_UNREACHABLE();
    }

    void draw(SideLine line) {
        const TbwkFrameLine& side = lineOf(line.side);
        // Every side's width is scaled by scaleX, vertical sides included; a negative result
        // becomes 0.
        const int width = std::max(ToDevicePixel(side.Width * scaleX_), 0);
        const TbwkFrameStyle style = side.Style;
        const QColor color = ReportColor(side.Color);
        switch (style) {
        case fsSolid:
            trim(line, width);
            canvas_.setGeometricPen(color, width, PenCap::Square);
            canvas_.line(line.x1, line.y1, line.x2, line.y2);
            break;
        case fsDouble:
            trim(line, width);
            drawDouble(line, width, color);
            break;
        case fsDash:
        case fsDot:
        case fsDashDot:
        case fsDashDotDot:
            // These sides are not trimmed: the pattern comes from a one-pixel pen, and thickLine
            // is given the side's width.
            canvas_.setPen(color, 1, FramePenStyle(style));
            canvas_.thickLine(line.x1, line.y1, line.x2, line.y2, width);
            break;
        case fsAltDot:
        case fsSquare:
            // The view's colour is laid under the pattern first, so the gaps show it when the view
            // has one.
            if (viewColor_ != clTransparent) {
                canvas_.setPen(ReportColor(viewColor_));
                canvas_.thickLine(line.x1, line.y1, line.x2, line.y2, width);
            }
            // At 1 pixel or less the pattern is {1, 1}. fsSquare uses a flat cap with dash and gap
            // both equal to the width. fsAltDot uses a round cap, an empty dash and a gap of twice
            // the width, so each dash is only its round cap.
            if (width <= 1)
                canvas_.setGeometricPen(color, 1, PenCap::Flat, {1, 1});
            else if (style == fsSquare)
                canvas_.setGeometricPen(color, width, PenCap::Flat, {qreal(width), qreal(width)});
            else
                canvas_.setGeometricPen(color, width, PenCap::Round, {0, qreal(2 * width)});
            canvas_.line(line.x1, line.y1, line.x2, line.y2);
            break;
        }
    }

private:
    // Solid and double sides meet in the corners: an end without a neighbouring side is pulled
    // in by half the width, so the square end stops at the box.
    void trim(SideLine& line, int width) const {
        // Integer halving rounds down: a 5-pixel side is pulled in by 2 at each free end.
        const int half = width / 2;
        if (line.vertical()) {
            if (!has(Side::Top))
                line.y1 += half;
            if (!has(Side::Bottom))
                line.y2 -= half;
        } else {
            if (!has(Side::Left))
                line.x1 += half;
            if (!has(Side::Right))
                line.x2 -= half;
        }
    }

    // Three parallel lines of the side's width: outside (reaching into corners with a
    // neighbour), the view's colour in the middle, inside (stopping short of such corners).
    void drawDouble(const SideLine& line, int width, const QColor& color) {
        // outward is the sign that points away from the box: negative for the left and top sides,
        // positive for right and bottom.
        const int outward = line.side == Side::Left || line.side == Side::Top ? -1 : 1;
        const bool startCorner = line.vertical() ? has(Side::Top) : has(Side::Left);
        const bool endCorner = line.vertical() ? has(Side::Bottom) : has(Side::Right);
        // distance shifts the line across the side; extend lengthens it past each corner that has
        // a neighbouring side, and a negative extend shortens it there.
        auto drawAt = [&](int distance, int extend) {
            const int start = startCorner ? extend : 0;
            const int end = endCorner ? extend : 0;
            if (line.vertical())
                canvas_.line(line.x1 + distance, line.y1 - start, line.x2 + distance,
                             line.y2 + end);
            else
                canvas_.line(line.x1 - start, line.y1 + distance, line.x2 + end,
                             line.y2 + distance);
        };
        canvas_.setGeometricPen(color, width, PenCap::Square);
        // Outer line: one width outward and one width longer at shared corners. For a 2-pixel left
        // side with a top side, it starts at x1-2, y1-2.
        drawAt(outward * width, width);
        if (viewColor_ != clTransparent) {
            canvas_.setGeometricPen(ReportColor(viewColor_), width, PenCap::Square);
            // The middle line lies on the side itself, without extension, and is drawn only when
            // the view has a colour.
            drawAt(0, 0);
        }
        canvas_.setGeometricPen(color, width, PenCap::Square);
        // Inner line: one width inward and one width shorter at each shared corner.
        drawAt(-outward * width, -width);
    }

    Canvas& canvas_;
    const TbwkFrame& frame_;
    double scaleX_;
    int viewColor_;
};

} // namespace

void PaintFrame(Canvas& canvas, const TbwkFrame& frame, const TbwkDeviceBox& box, double scaleX,
                double scaleY, int viewColor) {
    // The right strip's thickness is scaled by scaleX and the bottom strip's by scaleY. Both are
    // centred half a width outside the box edge, and the bottom strip runs one width past right to
    // cover the corner. The shadow is drawn even for a frame without sides.
    if (frame.DropShadow) {
        canvas.setPen(ReportColor(frame.ShadowColor));
        const int sw = ToDevicePixel(frame.ShadowWidth * scaleX);
        const int sh = ToDevicePixel(frame.ShadowWidth * scaleY);
        canvas.thickLine(box.right + sw / 2, box.top + sw, box.right + sw / 2, box.bottom, sw);
        canvas.thickLine(box.left + sh, box.bottom + sh / 2, box.right + sh, box.bottom + sh / 2,
                         sh);
    }
    // Apart from the shadow, nothing is drawn without sides, with a transparent frame colour, or
    // with a zero frame width.
    if (frame.Typ == 0 || frame.Color() == clTransparent || frame.Width() <= 0)
        return;
    canvas.setBrush(ReportColor(frame.Color()));
    // An invalid QColor leaves no background; only non-solid frames on a coloured view get the
    // view's colour behind their gaps.
    canvas.setBackground(
        frame.Style() != fsSolid && viewColor != clTransparent ? ReportColor(viewColor) : QColor());
    FrameDrawing drawing(canvas, frame, scaleX, viewColor);
    const bool notSolid = frame.Style() != fsSolid;
    for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        if (!drawing.has(side))
            continue;
        // The pixel width is computed again here only to choose the one-pixel adjustments below.
        const int penWidth = ToDevicePixel(drawing.lineOf(side).Width * scaleX);
        switch (side) {
        case Side::Left: {
            // notSolid follows the frame's overall Style, not each side's. For such frames, a
            // 2-pixel left side starts one pixel higher.
            const int d = penWidth == 2 && notSolid ? 1 : 0;
            drawing.draw({side, box.left, box.top - d, box.left, box.bottom});
            break;
        }
        case Side::Right:
            drawing.draw({side, box.right, box.top, box.right, box.bottom});
            break;
        case Side::Top:
            drawing.draw({side, box.left, box.top, box.right, box.top});
            break;
        case Side::Bottom: {
            // For non-solid frames, a 1-pixel bottom side runs one pixel further right.
            const int e = penWidth == 1 && notSolid ? 1 : 0;
            drawing.draw({side, box.left, box.bottom, box.right + e, box.bottom});
            break;
        }
        }
    }
    // Resetting to an invalid colour keeps the view's colour from staying as background for later
    // drawing on the canvas.
    canvas.setBackground(QColor());
}

} // namespace bw::report
