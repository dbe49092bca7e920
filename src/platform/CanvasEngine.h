#pragma once

#include "platform/Canvas.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace bw::platform {

// The platform's dash patterns of 1-pixel pens, in pixels (dash, gap, ...): every engine draws
// these.
std::vector<double> DashPattern(PenStyle style);
// The fill pattern of a brush style as Qt draws it; the hatches are also the tiles the cairo
// engine paints.
Qt::BrushStyle QtBrushStyle(BrushStyle style);
// The visible bounds of a surface that nothing limits: far beyond any page at any resolution,
// yet with room to add a page's size without overflow.
constexpr QRect kUnboundedArea(-(1 << 29), -(1 << 29), 1 << 30, 1 << 30);

// What draws a Canvas's operations on one kind of surface. The canvas keeps the rules shared by
// every surface (which lines are drawn, pen widths, empty shapes); an engine turns each
// operation into drawing with the canvas's pixel rules. Rectangles are (left, top, width,
// height) in device pixels with the right and bottom edges outside.
class CanvasEngine {
public:
    virtual ~CanvasEngine() = default;

    virtual QPainter* painter() { return nullptr; }
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual void setAntialiasCurves(bool) {}

    virtual void setPen(const CanvasPen& pen) = 0;
    virtual void setBrush(QColor color, BrushStyle style) = 0;
    virtual void setBackground(QColor color) = 0;

    // A line from one pixel to another, by the pen's rules.
    virtual void line(QPoint from, QPoint to) = 0;
    // The brush fills, the pen outlines; rectangles are never empty here.
    virtual void rectangle(const QRect& rect) = 0;
    virtual void fillRect(const QRect& rect, QColor color) = 0;
    // Rectangles that are never empty, in one colour.
    virtual void fillRects(const QVector<QRect>& rects, QColor color) = 0;
    virtual void roundRect(const QRect& rect, int cornerWidth, int cornerHeight) = 0;
    virtual void ellipse(const QRect& rect) = 0;
    virtual void polygon(const QVector<QPoint>& points) = 0;
    virtual void polyline(const QVector<QPoint>& points) = 0;

    // Clips are saved and restored in nested pairs.
    virtual void saveClip() = 0;
    virtual void restoreClip() = 0;
    virtual void intersectClip(const QRect& rect) = 0;
    virtual bool rectVisible(const QRect& rect) const = 0;
    virtual QRect visibleBounds() const = 0;

    virtual QTransform transform() const = 0;
    virtual void setTransform(const QTransform& transform) = 0;

    virtual void drawImage(const QRect& target, const QImage& image, bool smooth) = 0;
    virtual void drawGlyphs(GlyphBatch& batch) = 0;

    // Drawings kept under a key (see Canvas::drawKept); an engine that keeps none just draws.
    virtual bool keepsDrawings() const { return false; }
    virtual void drawKept(const QByteArray&, const std::function<void()>& draw) { draw(); }
};

} // namespace bw::platform

namespace bw::platform {

// The engine over a painter (screen, images); it saves the painter's state and puts it back
// when it goes.
std::unique_ptr<CanvasEngine> makePainterCanvasEngine(QPainter& painter);

// The engine over a cairo context whose user space is now the page's device pixels at dpi
// (vector surfaces: PDF). Pixels stay whole: lines and outlines lie on pixel centres, fills on
// pixel edges, so the page rasterized at dpi shows the pixels the painter engine draws.
std::unique_ptr<CanvasEngine> makeCairoCanvasEngine(cairo_t* cr, int dpi);

} // namespace bw::platform
