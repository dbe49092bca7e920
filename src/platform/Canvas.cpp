#include "platform/Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace bw::platform {

namespace {

// Pens and thick lines wider than this are drawn this wide: no page needs more, and a broken
// width must not turn into millions of drawing calls.
constexpr int kMaxPenWidth = 2000;

// The platform's dash patterns of 1-pixel pens, in pixels (dash, gap, ...).
QVector<qreal> dashPattern(PenStyle style) {
    switch (style) {
    case PenStyle::Dash:
        return {18, 6};
    case PenStyle::Dot:
        return {3, 3};
    case PenStyle::DashDot:
        return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

Qt::BrushStyle qtBrushStyle(BrushStyle style) {
    switch (style) {
    case BrushStyle::Solid:
        return Qt::SolidPattern;
    case BrushStyle::Clear:
        return Qt::NoBrush;
    case BrushStyle::Horizontal:
        return Qt::HorPattern;
    case BrushStyle::Vertical:
        return Qt::VerPattern;
    case BrushStyle::FDiagonal:
        return Qt::FDiagPattern;
    case BrushStyle::BDiagonal:
        return Qt::BDiagPattern;
    case BrushStyle::Cross:
        return Qt::CrossPattern;
    case BrushStyle::DiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

} // namespace

Canvas::Canvas(QPainter& painter, CanvasTarget target) : painter_(painter), target_(target) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBackgroundMode(Qt::TransparentMode);
    applyPen();
    painter_.setBrush(Qt::NoBrush);
}

Canvas::~Canvas() {
    painter_.restore();
}

void Canvas::setPen(QColor color, int width, PenStyle style) {
    penColor_ = color;
    penWidth_ = std::clamp(width, 1, kMaxPenWidth);
    penStyle_ = style;
    geometric_ = false;
    pattern_.clear();
    applyPen();
}

void Canvas::setGeometricPen(QColor color, int width, PenCap cap, std::vector<qreal> pattern) {
    penColor_ = color;
    penWidth_ = std::clamp(width, 1, kMaxPenWidth);
    penStyle_ = PenStyle::Solid;
    geometric_ = true;
    cap_ = cap;
    pattern_ = std::move(pattern);
    applyPen();
}

void Canvas::applyPen() {
    if (penStyle_ == PenStyle::Clear) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(penColor_);
    pen.setWidth(penWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    if (geometric_) {
        pen.setCapStyle(cap_ == PenCap::Flat    ? Qt::FlatCap
                        : cap_ == PenCap::Round ? Qt::RoundCap
                                                : Qt::SquareCap);
        if (pattern_.size() >= 2) {
            // Qt measures dashes in pen widths; the pattern is in pixels. A dash of 0 with
            // round ends leaves a dot of the pen's width.
            QVector<qreal> dashes;
            for (qreal length : pattern_)
                dashes << std::max<qreal>(length, 0) / penWidth_;
            if (dashes[0] == 0)
                dashes[0] = 1e-6;
            pen.setDashPattern(dashes);
        }
    } else {
        // A flat end stops 1-pixel lines one pixel before their end point.
        pen.setCapStyle(Qt::FlatCap);
        const QVector<qreal> dashes = dashPattern(penStyle_);
        if (!dashes.isEmpty()) {
            QVector<qreal> scaled;
            for (qreal length : dashes)
                scaled << length / penWidth_;
            pen.setDashPattern(scaled);
        }
    }
    painter_.setPen(pen);
}

void Canvas::setBrush(QColor color, BrushStyle style) {
    painter_.setBrush(style == BrushStyle::Clear ? QBrush(Qt::NoBrush)
                                                 : QBrush(color, qtBrushStyle(style)));
}

void Canvas::setBackground(QColor color) {
    background_ = color;
    if (color.isValid()) {
        painter_.setBackground(color);
        painter_.setBackgroundMode(Qt::OpaqueMode);
    } else {
        painter_.setBackgroundMode(Qt::TransparentMode);
    }
}

void Canvas::strokeWith(bool smooth, const std::function<void()>& draw) {
    const bool antialias = smooth && antialiasCurves_;
    if (antialias)
        painter_.setRenderHint(QPainter::Antialiasing, true);
    draw();
    if (antialias)
        painter_.setRenderHint(QPainter::Antialiasing, false);
}

void Canvas::moveTo(int x, int y) {
    current_ = QPoint(x, y);
}

void Canvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    if (to != current_ || geometric_)
        painter_.drawLine(current_, to);
    current_ = to;
}

void Canvas::thickLine(int x1, int y1, int x2, int y2, int n) {
    n = std::clamp(n, 1, kMaxPenWidth);
    const bool horizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
    for (int i = -(n / 2); i <= n - 1 - n / 2; ++i) {
        if (horizontal)
            line(x1, y1 + i, x2, y2 + i);
        else
            line(x1 + i, y1, x2 + i, y2);
    }
}

void Canvas::rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    if (painter_.brush().style() != Qt::NoBrush)
        painter_.fillRect(QRect(left, top, right - left, bottom - top), painter_.brush());
    if (painter_.pen().style() == Qt::NoPen)
        return;
    const QBrush brush = painter_.brush();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    painter_.setBrush(brush);
}

void Canvas::fillRect(int left, int top, int right, int bottom, QColor color) {
    if (right > left && bottom > top)
        painter_.fillRect(QRect(left, top, right - left, bottom - top), color);
}

void Canvas::roundRect(int left, int top, int right, int bottom, int cornerWidth,
                       int cornerHeight) {
    if (right <= left || bottom <= top)
        return;
    strokeWith(true, [&] {
        painter_.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1),
                                 cornerWidth / 2.0, cornerHeight / 2.0);
    });
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    strokeWith(
        true, [&] { painter_.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1)); });
}

void Canvas::polygon(const QVector<QPoint>& points) {
    if (points.size() < 2)
        return;
    strokeWith(true, [&] { painter_.drawPolygon(points.constData(), int(points.size())); });
}

void Canvas::polyline(const QVector<QPoint>& points) {
    if (points.size() < 2)
        return;
    painter_.drawPolyline(points.constData(), int(points.size()));
}

void Canvas::setPixel(int x, int y, QColor color) {
    painter_.fillRect(QRect(x, y, 1, 1), color);
}

Canvas::ClipScope::ClipScope(Canvas& canvas)
    : canvas_(canvas), hadClip_(canvas.painter_.hasClipping()),
      saved_(canvas.painter_.clipRegion()) {}

Canvas::ClipScope::~ClipScope() {
    if (hadClip_)
        canvas_.painter_.setClipRegion(saved_);
    else
        canvas_.painter_.setClipping(false);
}

void Canvas::intersectClip(const QRect& rect) {
    painter_.setClipRect(rect, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

bool Canvas::rectVisible(const QRect& rect) const {
    if (!painter_.hasClipping())
        return true;
    return painter_.clipRegion().intersects(rect);
}

void Canvas::drawImage(const QRect& target, const QImage& image, bool smooth) {
    if (image.isNull() || target.isEmpty())
        return;
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter_.drawImage(target, image);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace bw::platform
