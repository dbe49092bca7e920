#pragma once

#include <QPointF>
#include <QRectF>
#include <Qt>

namespace bw::designer {

// The handles by which a single selected object is sized: 1 top-left, 2 bottom-right,
// 3 top-right, 4 bottom-left, 5 middle of the right edge, 6 of the left, 7 of the top, 8 of the
// bottom, 9 and 10 the start and end of a diagonal line. 0 is none.
enum class TbwkSizeHandle : int {
    None = 0,
    TopLeft,
    BottomRight,
    TopRight,
    BottomLeft,
    Right,
    Left,
    Top,
    Bottom,
    LineStart,
    LineEnd,
};

// What kind of outline an object has for sizing: a box, a straight line along one axis, or a
// diagonal line from its top-left to its bottom-right corner.
enum class TbwkOutlineKind { Box, DiagonalLine };

// The handle under point (page units), when the point lies from 2 units before to 3 after a
// handle point on both axes. A diagonal line has only its two ends; a box of width 0 (a vertical
// line) only its top and bottom, a box of height 0 only its left and right end.
TbwkSizeHandle HandleAt(const QRectF& bounds, TbwkOutlineKind kind, QPointF point);

// The handle points of an object in page units, in handle order 1..8 (lines: their ends).
QPointF HandlePoint(const QRectF& bounds, TbwkSizeHandle handle);

// The cursor shown over a handle.
Qt::CursorShape HandleCursor(TbwkSizeHandle handle);

// Applies a movement of the handle to bounds (which may turn inside out: width or height < 0).
QRectF MoveHandle(QRectF bounds, TbwkSizeHandle handle, double dx, double dy);

// A box that turned inside out is flipped back, and the handle becomes the one now under the
// mouse (diagonal lines keep their direction, so they are not flipped).
struct TbwkNormalisedSize {
    QRectF bounds;
    TbwkSizeHandle handle;
};
TbwkNormalisedSize NormaliseSize(const QRectF& bounds, TbwkSizeHandle handle);

} // namespace bw::designer
