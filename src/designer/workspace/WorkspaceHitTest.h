#pragma once

#include "designer/workspace/SizeHandles.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

// An object's rectangle on the page (page units).
QRectF PageRectOf(const bw::report::TbwkComponent* object);

// A line view drawn from corner to corner.
bool IsDiagonalLine(const bw::report::TbwkComponent* object);
TbwkOutlineKind OutlineKind(const bw::report::TbwkComponent* object);

// Whether a point (page units) hits an object: 4 units of tolerance across a line of zero
// width or height; a horizontal band also owns its caption strip above it, a vertical band the
// strip to its left; a diagonal line is hit within 5 units of it. A shape without fill is hit
// on its outline only (within 4 units of it), so that a click inside it reaches what it frames.
bool Hits(const bw::report::TbwkComponent* object, QPointF point, double captionHeight);

// Whether a rubber band (page units) takes an object: any overlap; a diagonal line only when
// the rectangle's corners are not all on one side of it.
bool RubberBandTakes(const bw::report::TbwkComponent* object, const QRectF& band);

// The object lying farthest down and right among objects (by the sum of its right and bottom
// edges): the one carrying a multi-selection's group-sizing handle. None for an empty list.
const bw::report::TbwkComponent*
GroupCornerObject(const QList<bw::report::TbwkComponent*>& objects);

// Arrow-key directions.
enum class TbwkDirection { Left, Right, Up, Down };

// The object nearest to from in a direction among candidates (bands and from itself left out):
// objects overlapping the strip from sweeps win by the smallest offset; others in that
// half-plane count when their gap along the direction is at least their gap across it.
bw::report::TbwkComponent* NearestObject(const QList<bw::report::TbwkComponent*>& candidates,
                                         const bw::report::TbwkComponent* from,
                                         TbwkDirection direction, double workspaceExtent);

// The object in the strip from sweeps in a direction with the smallest offset: the one a move
// with Alt+arrow stops against. None when the strip is empty.
bw::report::TbwkComponent* TouchingNeighbour(const QList<bw::report::TbwkComponent*>& candidates,
                                             const bw::report::TbwkComponent* from,
                                             TbwkDirection direction);

} // namespace bw::designer
