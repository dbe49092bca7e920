/*
 * Tests points and rubber bands against report objects on the page, and finds the neighbours that
 * arrow keys select or stop against. Every test starts from PageRectOf, the absolute rectangle in
 * page units. Diagonal lines and unfilled shapes are tested against their drawn outline instead of
 * their box, and bands gain their caption strip. NearestObject and TouchingNeighbour share gapsOf,
 * stripOverlap and candidate, which measure a candidate against the strip that from sweeps in a
 * direction.
 */
#include "designer/workspace/WorkspaceHitTest.h"

#include "core/Numbers.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkBand.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkShapeView.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <limits>

namespace bw::designer {

using namespace bw::report;

// Width and height are used as stored and are not normalized here, so callers that compare edges
// call normalized() first.
QRectF PageRectOf(const TbwkComponent* object) {
    return {object->AbsLeft(), object->AbsTop(), object->Width(), object->Height()};
}

bool IsDiagonalLine(const TbwkComponent* object) {
    const auto* line = dynamic_cast<const TbwkCustomLineView*>(object);
    return line && line->Diagonal;
}

TbwkOutlineKind OutlineKind(const TbwkComponent* object) {
    return IsDiagonalLine(object) ? TbwkOutlineKind::DiagonalLine : TbwkOutlineKind::Box;
}

namespace {

// Perpendicular distance to the infinite line through a and b, not to the segment. For a=(0,0),
// b=(10,0), p=(5,3) the cross term is |0*5 - 10*3| = 30, and 30 / 10 = 3. When a and b coincide it
// falls back to the distance from a.
double distanceToLine(QPointF a, QPointF b, QPointF p) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::fabs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / length;
}

// Which side of the line through a and b a point lies on: -1, 0 or 1.
int sideOf(QPointF a, QPointF b, QPointF p) {
    // Sign of the cross product. For a=(0,0), b=(10,0), p=(0,5) it is 10*5 - 0 = 50, so the result
    // is 1.
    const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// A shape that shows only its outline: no fill colour and no hatch.
bool isUnfilledShape(const TbwkComponent* object) {
    const auto* shape = dynamic_cast<const TbwkShapeView*>(object);
    return shape && shape->Color == clTransparent &&
           (shape->BrushStyle == 0 || // bsSolid
            shape->BrushStyle == 1);  // bsClear
}

// The outline of a shape as it is drawn, in page units.
QPainterPath shapeOutline(const TbwkShapeView& shape, const QRectF& r) {
    QPainterPath path;
    switch (shape.Shape) {
    case skRectangle:
        path.addRect(r);
        break;
    case skRoundRectangle: {
        // Curve scales to a corner size of Curve * 10. Without it the corner is a quarter of the
        // shorter side, and the radius is half the corner: a 40 x 20 box gets radii of 2.5.
        const double corner =
            shape.Curve != 0 ? shape.Curve * 10.0 : std::min(r.width(), r.height()) / 4;
        path.addRoundedRect(r, corner / 2, corner / 2);
        break;
    }
    case skEllipse:
        path.addEllipse(r);
        break;
    case skTriangle:
        // Apex at the top centre; the first point is repeated so the polygon closes.
        path.addPolygon(QPolygonF(
            {r.bottomRight(), r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}));
        break;
    case skDiamond:
        path.addPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y()),
                       QPointF(r.center().x(), r.top())}));
        break;
    case skDiagonal1:
        path.moveTo(r.bottomLeft());
        path.lineTo(r.topRight());
        break;
    case skDiagonal2:
        path.moveTo(r.topLeft());
        path.lineTo(r.bottomRight());
        break;
    }
    return path;
}

} // namespace

bool Hits(const TbwkComponent* object, QPointF p, double captionHeight) {
    QRectF r = PageRectOf(object);
    if (isUnfilledShape(object)) {
        // Only its outline shows, so only its outline takes the mouse (what lies inside it is
        // reached through it); the lines' tolerance on both sides.
        const auto& shape = static_cast<const TbwkShapeView&>(*object);
        // A cheap rejection 5 units beyond the box, before building the stroke.
        if (!r.normalized().adjusted(-5, -5, 5, 5).contains(p))
            return false;
        QPainterPathStroker stroker;
        // The stroke is centred on the outline, so a point hits within 4 units plus half the frame
        // width on either side. For a frame of 2 the stroke is 10 wide, and a point hits within 5
        // units of the outline.
        stroker.setWidth(2 * 4 + std::max(0.0, shape.Frame().Width()));
        return stroker.createStroke(shapeOutline(shape, r.normalized())).contains(p);
    }
    if (IsDiagonalLine(object)) {
        // The box limits the test to the segment's extent, because distanceToLine measures to the
        // infinite line. The line runs from r's top-left to bottom-right as stored, so negative
        // sizes flip its direction.
        const QRectF box = r.normalized().adjusted(-5, -5, 5, 5);
        return box.contains(p) && distanceToLine(r.topLeft(), r.bottomRight(), p) < 5;
    }
    if (const auto* band = dynamic_cast<const TbwkBand*>(object)) {
        // The caption strip is added to the band's own rectangle, so clicking a caption hits the
        // band.
        if (band->Vertical)
            r.adjust(-captionHeight, 0, 0, 0);
        else
            r.adjust(0, -captionHeight, 0, 0);
    }
    // Only a zero extent gets the 4-unit tolerance. Edges are inclusive, so a point exactly on the
    // border hits.
    const double tx = r.width() == 0 ? 4 : 0, ty = r.height() == 0 ? 4 : 0;
    return p.x() >= r.left() - tx && p.x() <= r.right() + tx && p.y() >= r.top() - ty &&
           p.y() <= r.bottom() + ty;
}

bool RubberBandTakes(const TbwkComponent* object, const QRectF& band) {
    const QRectF r = PageRectOf(object);
    const QRectF box = r.normalized();
    // Inclusive comparisons, so a band that only touches an edge still takes the object.
    const bool overlaps = box.left() <= band.right() && box.right() >= band.left() &&
                          box.top() <= band.bottom() && box.bottom() >= band.top();
    if (!overlaps || !IsDiagonalLine(object))
        return overlaps;
    const QPointF a = r.topLeft(), b = r.bottomRight();
    const int s1 = sideOf(a, b, band.topLeft()), s2 = sideOf(a, b, band.topRight()),
              s3 = sideOf(a, b, band.bottomLeft()), s4 = sideOf(a, b, band.bottomRight());
    // A corner lying exactly on the line (side 0) counts as crossing it, so the line is taken.
    return !(s1 == s2 && s2 == s3 && s3 == s4 && s1 != 0);
}

const TbwkComponent* GroupCornerObject(const QList<TbwkComponent*>& objects) {
    const TbwkComponent* corner = nullptr;
    double farthest = 0;
    for (const TbwkComponent* c : objects) {
        const QRectF r = PageRectOf(c).normalized();
        // The comparison is strict, so of two objects with equal sums the earlier one in the list
        // keeps the handle.
        if (!corner || r.right() + r.bottom() > farthest) {
            corner = c;
            farthest = r.right() + r.bottom();
        }
    }
    return corner;
}

namespace {

// Offsets of a candidate relative to from: along the direction (gap ahead, negative when
// behind), and across it (0 when the candidate overlaps the strip from sweeps).
struct Gaps {
    double along;
    double across;
    bool inHalfPlane;
};

// For Right, with from.right() = 100 and other.left() = 120, along is 20. Across is 0 whenever the
// rectangles overlap or touch on the other axis.
Gaps gapsOf(const QRectF& from, const QRectF& other, TbwkDirection direction) {
    const bool horizontal = direction == TbwkDirection::Left || direction == TbwkDirection::Right;
    double along = 0;
    switch (direction) {
    case TbwkDirection::Left:
        along = from.left() - other.right();
        break;
    case TbwkDirection::Right:
        along = other.left() - from.right();
        break;
    case TbwkDirection::Up:
        along = from.top() - other.bottom();
        break;
    case TbwkDirection::Down:
        along = other.top() - from.bottom();
        break;
    }
    double across;
    if (horizontal)
        across = std::max({0.0, other.top() - from.bottom(), from.top() - other.bottom()});
    else
        across = std::max({0.0, other.left() - from.right(), from.left() - other.right()});
    // In the half-plane: lies beyond from's leading edge.
    bool inHalfPlane = false;
    switch (direction) {
    case TbwkDirection::Left:
        // The test compares leading edges only, so an overlapping object that reaches past from's
        // edge still counts.
        inHalfPlane = other.left() < from.left();
        break;
    case TbwkDirection::Right:
        inHalfPlane = other.right() > from.right();
        break;
    case TbwkDirection::Up:
        inHalfPlane = other.top() < from.top();
        break;
    case TbwkDirection::Down:
        inHalfPlane = other.bottom() > from.bottom();
        break;
    }
    return {along, across, inHalfPlane};
}

bool stripOverlap(const QRectF& from, const QRectF& other, TbwkDirection direction) {
    const bool horizontal = direction == TbwkDirection::Left || direction == TbwkDirection::Right;
    if (horizontal)
        return other.top() < from.bottom() && other.bottom() > from.top();
    return other.left() < from.right() && other.right() > from.left();
}

bool candidate(const TbwkComponent* c, const TbwkComponent* from) {
    // Bands, the source object and invisible objects are never chosen.
    return c != from && !dynamic_cast<const TbwkBand*>(c) && c->Visible();
}

} // namespace

TbwkComponent* NearestObject(const QList<TbwkComponent*>& candidates, const TbwkComponent* from,
                             TbwkDirection direction, double workspaceExtent) {
    const QRectF f = PageRectOf(from).normalized();
    TbwkComponent* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (TbwkComponent* c : candidates) {
        if (!candidate(c, from))
            continue;
        const QRectF r = PageRectOf(c).normalized();
        const Gaps g = gapsOf(f, r, direction);
        if (!g.inHalfPlane)
            continue;
        double distance;
        if (stripOverlap(f, r, direction)) {
            // Along can be negative when the candidate overlaps from along the direction; it then
            // ranks before any gap.
            distance = g.along;
        } else {
            // Objects more beside than ahead are skipped. Along 30 with across 40 is dropped,
            // while along 40 with across 30 ranks at 50 times workspaceExtent.
            if (g.along < g.across)
                continue;
            // Any object in the strip beats the ones beside it.
            distance = std::hypot(g.along, g.across) * workspaceExtent;
        }
        // The comparison is strict, so on equal distances the earlier candidate wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

TbwkComponent* TouchingNeighbour(const QList<TbwkComponent*>& candidates, const TbwkComponent* from,
                                 TbwkDirection direction) {
    const QRectF f = PageRectOf(from).normalized();
    TbwkComponent* best = nullptr;
    double bestAlong = std::numeric_limits<double>::infinity();
    for (TbwkComponent* c : candidates) {
        if (!candidate(c, from))
            continue;
        const QRectF r = PageRectOf(c).normalized();
        if (!stripOverlap(f, r, direction))
            continue;
        const Gaps g = gapsOf(f, r, direction);
        // An overlap along the direction that is no larger than lengthTolerance still counts, so
        // an already touching object (along 0) is found. Deeper overlaps are skipped.
        if (g.along < -bw::numbers::lengthTolerance || !g.inHalfPlane)
            continue;
        if (g.along < bestAlong) {
            bestAlong = g.along;
            best = c;
        }
    }
    return best;
}

} // namespace bw::designer
