/*
 * Publishes the shape object's properties and draws one of seven figures (rectangle, rounded
 * rectangle, ellipse, triangle, diamond and the two diagonals) into the object's box. Draw sets
 * the frame's pen and the fill, and drawOutline picks the figure from Shape; a patterned brush
 * takes two passes, the plain fill and then the pattern in the frame colour. A doubled frame draws
 * the whole shape a second time, inset by a per-shape number of frame widths. Brush and background
 * are reset at the end so later objects start without them.
 */
#include "report/views/TbwkShapeView.h"

#include "platform/Canvas.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/persist/Resources.h"
#include "report/views/DeviceGeometry.h"

#include <algorithm>

namespace bw::report {

using bw::platform::BrushStyle;
using bw::platform::PenStyle;

const ClassInfo& TbwkShapeView::staticClassInfo() {
    using S = TbwkShapeView;
    static const ClassInfo info = [] {
        ClassBuilder<S> b("TbwkShapeView", &TbwkView::staticClassInfo());
        b.creatable<bw::Component>();
        PublishFill(b);
        PublishCursor(b);
        // Curve matters only for the rounded rectangle; 0 picks a radius from the box.
        b.integer("Curve", &S::Curve, &S::Curve).defaultValue(0);
        PublishFrame(b);
        b.enumeration("Shape", "TbwkShapeKind",
                      {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond",
                       "skDiagonal1", "skDiagonal2"},
                      &S::Shape, &S::Shape)
            .defaultValue(skRectangle);
        PublishTag(b);
        PublishURL(b);
        return b.build();
    }();
    return info;
}

TbwkShapeView::TbwkShapeView(bw::Component* AOwner) : TbwkView(AOwner) {
    SetBehaviourFlags(BehaviourFlags() & ~csoDefaultDiff);
}

QString TbwkShapeView::GetDescription() const {
    return Resources().Get(QStringLiteral("obShape"));
}

QByteArray TbwkShapeView::GetDiff(const TbwkComponent* reference) {
    const QByteArray view = TbwkView::GetDiff(reference);
    const auto* r = dynamic_cast<const TbwkShapeView*>(reference);
    TbwkDiffList diff(r != nullptr);
    // Without a reference the shape is compared with skRectangle, its published default.
    diff.Integer("Shape", Shape, r ? r->Shape : skRectangle);
    return view + diff.Attributes();
}

void TbwkShapeView::DesignCreated(int variant) {
    // A variant outside the shape kinds leaves Shape unchanged.
    if (variant >= skRectangle && variant <= skDiagonal2)
        Shape = TbwkShapeKind(variant);
}

void TbwkShapeView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
                         double offsetY) {
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TbwkFrame& frame = Frame();
    const bool noOutline = frame.Color() == clTransparent;
    const bool doubled = frame.Style() == fsDouble;
    canvas.setPen(ReportColor(frame.Color()), DevFrameWidth(),
                  noOutline ? PenStyle::Clear : FramePenStyle(frame.Style()));
    canvas.setBackground(Color == clTransparent ? QColor() : ReportColor(Color));

    auto drawShape = [&](const TbwkDeviceBox& box) {
        // Out-of-range brush styles are clamped to 0–7 before the cast.
        const auto style = bw::platform::BrushStyle(std::clamp(BrushStyle, 0, 7));
        if (style == BrushStyle::Solid) {
            if (Color == clTransparent)
                canvas.setClearBrush();
            else
                canvas.setBrush(ReportColor(Color));
            drawOutline(box);
            return;
        }
        // A patterned brush over a coloured fill: the fill is drawn first, then the pattern in the
        // frame colour over it; a transparent Color leaves only the pattern.
        if (Color != clTransparent) {
            canvas.setBrush(ReportColor(Color));
            drawOutline(box);
        }
        canvas.setBrush(ReportColor(frame.Color()), style);
        drawOutline(box);
    };

    drawShape(box_);
    if (doubled) {
        // Twice with a solid pen: at the bounds and shrunk by multiples of the frame width.
        const int fw = std::max(DevFrameWidth(), 1);
        TbwkDeviceBox inner = box_;
        // Insets in frame widths: left, top, and the amounts taken off width and height. Example:
        // rectangle 100×50 with frame width 2 gives an inner box moved 4 right and 4 down, 92×42.
        int dl = 2, dt = 2, dw = 4, dh = 4;
        switch (Shape) {
        case skTriangle:
            dl = 4, dt = 4, dw = 8, dh = 6;
            break;
        case skDiamond:
            dl = 3, dt = 3, dw = 6, dh = 6;
            break;
        case skDiagonal1:
        case skDiagonal2:
            // A diagonal's second pass is the same line moved two frame widths to the right.
            dl = 2, dt = 0, dw = 0, dh = 0;
            break;
        default:
            break;
        }
        inner.left += dl * fw;
        inner.top += dt * fw;
        inner.right = inner.left + box_.width() - dw * fw;
        inner.bottom = inner.top + box_.height() - dh * fw;
        // A height of 0 still draws, so a flat box such as a horizontal diagonal keeps its second
        // line.
        if (inner.width() > 0 && inner.height() >= 0)
            drawShape(inner);
    }
    canvas.setBackground(QColor());
    canvas.setClearBrush();
}

void TbwkShapeView::drawOutline(const TbwkDeviceBox& box) {
    bw::platform::Canvas& canvas = *canvas_;
    const int w = box.width(), h = box.height();
    switch (Shape) {
    case skRectangle:
        canvas.rectangle(box.left, box.top, box.right + 1, box.bottom + 1);
        break;
    case skRoundRectangle: {
        const int r =
            Curve != 0 ? int(bw::numbers::roundHalfEven(std::clamp(Curve * scaleX_ * 10, 0.0, 1e6)))
                       : std::min(w, h) / 4;
        canvas.roundRect(box.left, box.top, box.right + 1, box.bottom + 1, r, r);
        break;
    }
    case skEllipse:
        canvas.ellipse(box.left, box.top, box.right + 1, box.bottom + 1);
        break;
    case skTriangle:
        // The first corner is repeated to close the outline; the apex sits at the top middle.
        canvas.polygon({{box.right, box.bottom},
                        {box.left, box.bottom},
                        {box.left + w / 2, box.top},
                        {box.right, box.bottom}});
        break;
    case skDiamond:
        canvas.polygon({{box.left + w / 2, box.top},
                        {box.right, box.top + h / 2},
                        {box.left + w / 2, box.bottom},
                        {box.left, box.top + h / 2}});
        break;
    case skDiagonal1:
    case skDiagonal2: {
        // A thick line of the frame's width, drawn as parallel 1-pixel lines.
        const QColor color = ReportColor(Frame().Color());
        // With a transparent frame colour the clear pen set by Draw stays.
        if (Frame().Color() != clTransparent)
            canvas.setPen(color, 1, FramePenStyle(Frame().Style()));
        if (Shape == skDiagonal1)
            canvas.thickLine(box.left, box.bottom, box.right, box.top, DevFrameWidth());
        else
            canvas.thickLine(box.left, box.top, box.right, box.bottom, DevFrameWidth());
        break;
    }
    }
}

} // namespace bw::report
