/*
 * Line views: registers the published line properties and draws a straight or diagonal line with
 * optional arrow heads. Draw first lets the frame code (or a thick diagonal line) draw the line,
 * then drawArrow calls ArrowHead for each arrow to get a triangle's three device points. Start is
 * the box's top-left corner and end its bottom-right. PrepareDraw must run before drawArrow, which
 * uses canvas_, scaleX_ and box_.
 */
#include "report/views/TbwkLineView.h"

#include "platform/Canvas.h"
#include "report/model/ReportConstants.h"
#include "report/persist/Resources.h"
#include "report/views/DeviceGeometry.h"

#include <cmath>

namespace bw::report {

using bw::platform::PenStyle;

namespace {

template <class T> void publishLine(ClassBuilder<T>& b) {
    using L = TbwkCustomLineView;
    b.boolean("ArrowEnd", &L::ArrowEnd, &L::ArrowEnd).defaultValue(0);
    b.integer("ArrowLength", &L::ArrowLength, &L::ArrowLength).defaultValue(20);
    b.boolean("ArrowSolid", &L::ArrowSolid, &L::ArrowSolid).defaultValue(0);
    b.boolean("ArrowStart", &L::ArrowStart, &L::ArrowStart).defaultValue(0);
    b.integer("ArrowWidth", &L::ArrowWidth, &L::ArrowWidth).defaultValue(5);
    TbwkView::PublishFrame(b);
    b.boolean("Diagonal", &L::Diagonal, &L::Diagonal).defaultValue(0);
    TbwkView::PublishTag(b);
}

} // namespace

// Returns the tip and two wing points at distance length back along the line, each offset
// halfWidth to either side. Example: tip (0,0), other (30,40), length 10, halfWidth 5 gives base
// (6,8), sin 0.8, cos 0.6, so the wings are (10,5) and (2,11).
TbwkArrowHead ArrowHead(QPoint tip, QPoint other, double length, double halfWidth) {
    const double tx = tip.x(), ty = tip.y();
    const double dx = other.x() - tx, dy = other.y() - ty;
    TbwkArrowHead head{tip, tip, tip};
    // A line whose ends differ by at most 8 in x is treated as vertical. The base lies straight
    // above or below the tip, and dy of zero counts as downward.
    if (std::abs(dx) <= 8) {
        const double by = ty + (dy >= 0 ? length : -length);
        head.wing1 = QPoint(ToDevicePixel(tx + halfWidth), ToDevicePixel(by));
        head.wing2 = QPoint(ToDevicePixel(tx - halfWidth), ToDevicePixel(by));
        return head;
    }
    // The point of the line at distance length from the tip, towards the other end.
    const double distance = std::hypot(dx, dy);
    const double bx = tx + dx / distance * length, by = ty + dy / distance * length;
    // A horizontal line has its wings straight above and below the base. This case is kept apart
    // from the general formula below.
    if (dy == 0) {
        head.wing1 = QPoint(ToDevicePixel(bx), ToDevicePixel(by + halfWidth));
        head.wing2 = QPoint(ToDevicePixel(bx), ToDevicePixel(by - halfWidth));
        return head;
    }
    const double angle = std::atan(dy / dx);
    head.wing1 = QPoint(ToDevicePixel(bx + halfWidth * std::sin(angle)),
                        ToDevicePixel(by - halfWidth * std::cos(angle)));
    head.wing2 = QPoint(ToDevicePixel(bx - halfWidth * std::sin(angle)),
                        ToDevicePixel(by + halfWidth * std::cos(angle)));
    return head;
}

const ClassInfo& TbwkCustomLineView::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkCustomLineView> b("TbwkCustomLineView",
                                           &TbwkStretcheable::staticClassInfo());
        b.creatable<bw::Component>();
        publishLine(b);
        return b.build();
    }();
    return info;
}

const ClassInfo& TbwkLineView::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkLineView>("TbwkLineView", &TbwkCustomLineView::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

TbwkCustomLineView::TbwkCustomLineView(bw::Component* AOwner) : TbwkStretcheable(AOwner) {
    SetBehaviourFlags(BehaviourFlags() & ~csoDefaultDiff);
}

QString TbwkCustomLineView::GetDescription() const {
    return Resources().Get(QStringLiteral("obLine"));
}

// Variants 1 to 4 make a diagonal line. 2 and 4 add an end arrow, 3 and 4 a start arrow, and 4 has
// both. Any other variant gives a straight line with no arrows.
void TbwkCustomLineView::DesignCreated(int variant) {
    Diagonal = variant >= 1 && variant <= 4;
    ArrowEnd = variant == 2 || variant == 4;
    ArrowStart = variant == 3 || variant == 4;
}

void TbwkCustomLineView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                              double offsetX, double offsetY) {
    if (!Diagonal) {
        // A straight line keeps only its longer side: the other side collapses to zero, and the
        // matching frame edge (left for vertical, top for horizontal) draws it.
        if (Width() <= Height()) {
            SetWidth(0);
            Frame().Typ = ftLeft;
        } else {
            SetHeight(0);
            Frame().Typ = ftTop;
        }
        PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
        PaintFrame();
    } else {
        PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
        const TbwkFrame& frame = Frame();
        // A transparent or zero-width diagonal frame returns here, so it draws no arrows either. A
        // straight line skips its arrows below only when the colour is transparent.
        if (frame.Color() == clTransparent || frame.Width() <= 0)
            return;
        const QColor color = ReportColor(frame.Color());
        canvas.setBrush(color);
        canvas.setPen(color, 1, FramePenStyle(frame.Style()));
        canvas.thickLine(box_.left, box_.top, box_.right, box_.bottom, DevFrameWidth());
    }
    if (Frame().Color() == clTransparent)
        return;
    const QPoint start(box_.left, box_.top), end(box_.right, box_.bottom);
    if (ArrowStart)
        drawArrow(start, end);
    if (ArrowEnd)
        drawArrow(end, start);
}

void TbwkCustomLineView::drawArrow(QPoint tip, QPoint other) {
    bw::platform::Canvas& canvas = *canvas_;
    // Both arrow sizes scale by scaleX_, and ArrowWidth is passed as the half-width, so the head
    // is twice ArrowWidth across.
    const TbwkArrowHead head = ArrowHead(tip, other, ArrowLength * scaleX_, ArrowWidth * scaleX_);
    const QColor color = ReportColor(Frame().Color());
    if (ArrowSolid) {
        canvas.setPen(color);
        canvas.setBrush(color);
        canvas.polygon({head.tip, head.wing1, head.wing2});
        // Resets the brush so shapes drawn later on this canvas are not filled with the arrow
        // colour.
        canvas.setClearBrush();
    } else {
        // An open arrow is drawn at the frame's scaled width, but never thinner than one device
        // pixel.
        canvas.setPen(color, std::max(ToDevicePixel(Frame().Width() * scaleX_), 1));
        canvas.polyline({head.wing1, head.tip, head.wing2});
    }
}

} // namespace bw::report
