#pragma once

#include <QRect>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkFrame;

// The integer device rectangle a view draws in, with its right and bottom edges as the canvas
// takes them (outside the box).
struct TbwkDeviceBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Draws a frame around box at the given scale: the drop shadow outside the box's right and
// bottom edges, then each side in the frame's sides set with its own colour, style and width.
// viewColor is the colour of the framed object (clTransparent for none): it fills the gaps of
// dashed sides and the middle line of double ones.
void PaintFrame(bw::platform::Canvas& canvas, const TbwkFrame& frame, const TbwkDeviceBox& box,
                double scaleX, double scaleY, int viewColor);

} // namespace bw::report
