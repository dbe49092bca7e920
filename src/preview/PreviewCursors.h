#pragma once

#include <QCursor>

namespace bw::preview {

// Cursor numbers as templates store them (a view's Cursor property): the platform's cursors
// are negative, 0 is the default, and the library's own are 150 (hand), 151 (zoom) and 152
// (format painter).
enum TbwkCursorId : int {
    crDefault = 0,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crHandPoint = -21,
    crBwkHand = 150,
    crBwkZoom = 151,
    crBwkFormat = 152,
};

// The screen cursor of a cursor number; unknown numbers give the arrow.
QCursor CursorOf(int id);

} // namespace bw::preview
