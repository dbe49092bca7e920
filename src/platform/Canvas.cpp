/*
 * Turns report drawing in integer device pixels into calls on a CanvasEngine, applying the rules
 * that hold on every surface before any engine sees them. It clamps pen and thick-line widths,
 * drops empty rectangles, ellipses and rectangle lists, and ignores point lists shorter than two.
 * It tracks the current point that moveTo and lineTo share. The constructor sends the default pen
 * and a clear brush, so the engine starts in the canvas's own state. ClipScope pairs each saveClip
 * with a restoreClip, and the two free functions map styles to dash lengths and Qt brush patterns.
 */
#include "platform/Canvas.h"

#include "platform/CanvasEngine.h"

#include <algorithm>
#include <cmath>

namespace bw::platform {

namespace {

// Pens and thick lines wider than this are drawn this wide: no page needs more, and a broken
// width must not turn into millions of drawing calls.
constexpr int kMaxPenWidth = 2000;

// Turns the exclusive right and bottom into a size: (10, 20, 15, 30) gives QRect(10, 20, 5, 10),
// pixels 10 to 14 across and 20 to 29 down.
QRect boxOf(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

Canvas::Canvas(QPainter& painter, CanvasTarget target)
    : Canvas(makePainterCanvasEngine(painter), target) {}

Canvas::Canvas(std::unique_ptr<CanvasEngine> engine, CanvasTarget target)
    : engine_(std::move(engine)), target_(target) {
    // The engine must be non-null; the check runs only in debug builds.
    Q_ASSERT(engine_);
    engine_->setPen(pen_);
    engine_->setBrush(QColor(), BrushStyle::Clear);
}

Canvas::~Canvas() = default;

bool Canvas::hasPainter() const {
    return engine_->painter() != nullptr;
}

QPainter& Canvas::painter() {
    Q_ASSERT(hasPainter());
    return *engine_->painter();
}

int Canvas::dpiX() const {
    return engine_->dpiX();
}

int Canvas::dpiY() const {
    return engine_->dpiY();
}

void Canvas::setAntialiasCurves(bool on) {
    engine_->setAntialiasCurves(on);
}

QTransform Canvas::transform() const {
    return engine_->transform();
}

void Canvas::setTransform(const QTransform& transform) {
    engine_->setTransform(transform);
}

void Canvas::setPen(QColor color, int width, PenStyle style) {
    pen_ = CanvasPen{color, std::clamp(width, 1, kMaxPenWidth), style, false, PenCap::Square, {}};
    engine_->setPen(pen_);
}

void Canvas::setGeometricPen(QColor color, int width, PenCap cap, std::vector<qreal> pattern) {
    pen_ = CanvasPen{
        color, std::clamp(width, 1, kMaxPenWidth), PenStyle::Solid, true, cap, std::move(pattern)};
    engine_->setPen(pen_);
}

void Canvas::setBrush(QColor color, BrushStyle style) {
    engine_->setBrush(color, style);
}

void Canvas::setBackground(QColor color) {
    engine_->setBackground(color);
}

void Canvas::moveTo(int x, int y) {
    current_ = QPoint(x, y);
}

void Canvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    // A plain 1-pixel line stops one pixel before its end, so a line from a point to itself covers
    // nothing and is skipped; a geometric pen still draws it, which lets round ends make a dot.
    // The current point moves either way.
    if (pen_.style != PenStyle::Clear && (to != current_ || pen_.geometric))
        engine_->line(current_, to);
    current_ = to;
}

void Canvas::thickLine(int x1, int y1, int x2, int y2, int n) {
    n = std::clamp(n, 1, kMaxPenWidth);
    // Equal spans, a 45-degree line, count as vertical and are shifted across.
    const bool horizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
    // For n = 4 the offsets run -2, -1, 0, 1; for n = 3 they run -1, 0, 1. Each line goes through
    // line(), so the current pen's rules apply.
    for (int i = -(n / 2); i <= n - 1 - n / 2; ++i) {
        if (horizontal)
            line(x1, y1 + i, x2, y2 + i);
        else
            line(x1 + i, y1, x2 + i, y2);
    }
}

void Canvas::rectangle(int left, int top, int right, int bottom) {
    if (right > left && bottom > top)
        engine_->rectangle(boxOf(left, top, right, bottom));
}

void Canvas::fillRect(int left, int top, int right, int bottom, QColor color) {
    if (right > left && bottom > top)
        engine_->fillRect(boxOf(left, top, right, bottom), color);
}

void Canvas::fillRects(const QVector<QRect>& rects, QColor color) {
    QVector<QRect> shown;
    shown.reserve(rects.size());
    // Only rectangles with positive width and height are passed on, keeping the engine's rule that
    // rectangles are never empty; if none are left the engine is not called.
    for (const QRect& rect : rects)
        if (rect.width() > 0 && rect.height() > 0)
            shown.append(rect);
    if (!shown.isEmpty())
        engine_->fillRects(shown, color);
}

void Canvas::roundRect(int left, int top, int right, int bottom, int cornerWidth,
                       int cornerHeight) {
    if (right > left && bottom > top)
        engine_->roundRect(boxOf(left, top, right, bottom), cornerWidth, cornerHeight);
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
    if (right > left && bottom > top)
        engine_->ellipse(boxOf(left, top, right, bottom));
}

void Canvas::polygon(const QVector<QPoint>& points) {
    if (points.size() >= 2)
        engine_->polygon(points);
}

void Canvas::polyline(const QVector<QPoint>& points) {
    if (points.size() >= 2)
        engine_->polyline(points);
}

void Canvas::setPixel(int x, int y, QColor color) {
    // Fills a 1 by 1 rectangle in the given colour, ignoring the pen.
    engine_->fillRect(QRect(x, y, 1, 1), color);
}

Canvas::ClipScope::ClipScope(Canvas& canvas) : canvas_(canvas) {
    canvas_.engine_->saveClip();
}

Canvas::ClipScope::~ClipScope() {
    canvas_.engine_->restoreClip();
}

void Canvas::intersectClip(const QRect& rect) {
    engine_->intersectClip(rect);
}

bool Canvas::rectVisible(const QRect& rect) const {
    return engine_->rectVisible(rect);
}

QRect Canvas::visibleBounds() const {
    return engine_->visibleBounds();
}

void Canvas::drawImage(const QRect& target, const QImage& image, bool smooth) {
    if (!image.isNull() && !target.isEmpty())
        engine_->drawImage(target, image, smooth);
}

void Canvas::drawGlyphs(GlyphBatch& batch) {
    engine_->drawGlyphs(batch);
}

bool Canvas::keepsDrawings() const {
    // A kept drawing is later shown without calling draw, so text inside it would go unreported to
    // the recorder.
    return engine_->keepsDrawings() && !recordsText();
}

void Canvas::drawKept(const QByteArray& key, const std::function<void()>& draw) {
    // A key names a drawing at its place on the page, as the page's own transform puts it.
    if (keepsDrawings() && transform().isIdentity())
        engine_->drawKept(key, draw);
    else
        draw();
}

// Lengths in pixels, dash then gap repeating; Solid and Clear have no pattern.
std::vector<double> DashPattern(PenStyle style) {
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

Qt::BrushStyle QtBrushStyle(BrushStyle style) {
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
    // Reached only by a value outside the enum.
    return Qt::SolidPattern;
}

} // namespace bw::platform
