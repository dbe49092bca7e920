/*
 * Works out the geometry of the sizing handles on a selected object: where each handle sits on its
 * bounds, which handle is under the mouse, the cursor shown over it, and how dragging a handle
 * changes the bounds. MoveHandle may leave a negative width or height. NormaliseSize turns such a
 * box back to a positive size and returns the handle to go on dragging with. Diagonal lines use
 * only their two end handles, and they are never turned back.
 */
#include "designer/workspace/SizeHandles.h"

#include <array>

namespace bw::designer {

namespace {

using H = TbwkSizeHandle;

// The hit window runs from 2 units before to 3 after the handle point, inclusive. For a handle at
// x = 10 that is 8 to 13, and the same holds on y.
bool near(QPointF handle, QPointF point) {
    return point.x() >= handle.x() - 2 && point.x() <= handle.x() + 3 &&
           point.y() >= handle.y() - 2 && point.y() <= handle.y() + 3;
}

} // namespace

QPointF HandlePoint(const QRectF& r, TbwkSizeHandle handle) {
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    switch (handle) {
    case H::TopLeft:
    case H::LineStart:
        return {l, t};
    case H::BottomRight:
    case H::LineEnd:
        return {l + w, t + h};
    case H::TopRight:
        return {l + w, t};
    case H::BottomLeft:
        return {l, t + h};
    case H::Right:
        return {l + w, t + h / 2};
    case H::Left:
        return {l, t + h / 2};
    case H::Top:
        return {l + w / 2, t};
    case H::Bottom:
        return {l + w / 2, t + h};
    case H::None:
        break;
    }
    // None falls back to the top-left corner.
    return {l, t};
}

TbwkSizeHandle HandleAt(const QRectF& r, TbwkOutlineKind kind, QPointF point) {
    if (kind == TbwkOutlineKind::DiagonalLine) {
        if (near(HandlePoint(r, H::LineStart), point))
            return H::LineStart;
        if (near(HandlePoint(r, H::LineEnd), point))
            return H::LineEnd;
        return H::None;
    }
    // Handles are tested in enum order and the first hit wins. On a box small enough for handles
    // to overlap, the corners therefore beat the side handles.
    for (int i = 1; i <= 8; ++i) {
        const auto handle = TbwkSizeHandle(i);
        if (!near(HandlePoint(r, handle), point))
            continue;
        if (r.width() == 0) { // a vertical line: its two ends only
            if (handle == H::TopLeft || handle == H::TopRight)
                return H::Top;
            if (handle == H::BottomRight || handle == H::BottomLeft)
                return H::Bottom;
            continue;
        }
        if (r.height() == 0) { // a horizontal line
            if (handle == H::TopLeft || handle == H::BottomLeft)
                return H::Left;
            if (handle == H::BottomRight || handle == H::TopRight)
                return H::Right;
            continue;
        }
        return handle;
    }
    return H::None;
}

Qt::CursorShape HandleCursor(TbwkSizeHandle handle) {
    switch (handle) {
    case H::TopLeft:
    case H::BottomRight:
        return Qt::SizeFDiagCursor;
    case H::TopRight:
    case H::BottomLeft:
        return Qt::SizeBDiagCursor;
    case H::Right:
    case H::Left:
        return Qt::SizeHorCursor;
    case H::Top:
    case H::Bottom:
        return Qt::SizeVerCursor;
    case H::LineStart:
    case H::LineEnd:
        return Qt::CrossCursor;
    case H::None:
        break;
    }
    return Qt::ArrowCursor;
}

QRectF MoveHandle(QRectF r, TbwkSizeHandle handle, double dx, double dy) {
    // Only the edges that belong to the handle move, and the opposite edges stay put. For example,
    // TopLeft with dx = 5 on a box at left 10, width 20 gives left 15, width 15, so the right edge
    // stays at 30.
    double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    switch (handle) {
    case H::TopLeft:
    case H::LineStart:
        // A line's start and end move exactly like the top-left and bottom-right corners.
        l += dx, w -= dx, t += dy, h -= dy;
        break;
    case H::BottomRight:
    case H::LineEnd:
        w += dx, h += dy;
        break;
    case H::TopRight:
        t += dy, w += dx, h -= dy;
        break;
    case H::BottomLeft:
        l += dx, w -= dx, h += dy;
        break;
    case H::Right:
        w += dx;
        break;
    case H::Left:
        l += dx, w -= dx;
        break;
    case H::Top:
        t += dy, h -= dy;
        break;
    case H::Bottom:
        h += dy;
        break;
    case H::None:
        break;
    }
    return {l, t, w, h};
}

TbwkNormalisedSize NormaliseSize(const QRectF& r, TbwkSizeHandle handle) {
    if (handle == H::LineStart || handle == H::LineEnd)
        return {r, handle};
    // A negative width or height means the handle was dragged past the opposite edge.
    const bool flipX = r.width() < 0, flipY = r.height() < 0;
    if (!flipX && !flipY)
        return {r, handle};
    // The handle a turned-over box continues with: [handle][0 width, 1 height, 2 both].
    static constexpr std::array<std::array<int, 3>, 9> kFlipped{{
        {0, 0, 0},
        {3, 4, 2},
        {4, 3, 1},
        {1, 2, 4},
        {2, 1, 3},
        {6, 5, 6},
        {5, 6, 5},
        {7, 8, 8},
        {8, 7, 7},
    }};
    // The column is chosen by which axes turned over: 0 for width only, 1 for height only, 2 for
    // both.
    const int column = flipX && flipY ? 2 : flipX ? 0 : 1;
    int next = kFlipped[size_t(handle)][column];
    // Side handles turn over only along their own axis.
    if ((handle == H::Right || handle == H::Left) && !flipX)
        next = int(handle);
    if ((handle == H::Top || handle == H::Bottom) && !flipY)
        next = int(handle);
    // The returned rectangle always has a non-negative width and height.
    return {r.normalized(), TbwkSizeHandle(next)};
}

} // namespace bw::designer
