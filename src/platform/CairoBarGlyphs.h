#pragma once

#include <QRect>
#include <QVector>

typedef struct _cairo cairo_t;

namespace bw::platform {

// Fills rectangles (left, top, width, height in user space; none empty) with the source set
// on cr, in few operations on a vector surface. Rectangles that line up in a row (the same
// top and height: the bars of an upright barcode) or else in a column (the same left and
// width: the bars of a turned one) are drawn as the glyphs of a font of bars, the rows as one
// run of glyphs and the columns as another: a PDF then holds a glyph code per bar and a whole
// number for its distance from the bar before, where a fill of its own costs each bar an
// operation with four numbers. The glyphs are vector shapes with no text (text extraction
// gets none) and lie on the rectangles' own edges. Rectangles in no row or column, and all of
// them while user space is turned or mirrored, are filled each on its own.
void FillRectsAsBarGlyphs(cairo_t* cr, const QVector<QRect>& rects);

} // namespace bw::platform
