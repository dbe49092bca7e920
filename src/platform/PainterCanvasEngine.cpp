/*
 * Implements the CanvasEngine drawing calls on a QPainter the caller owns and keeps alive. The
 * constructor saves the painter's state and sets defaults: no antialiasing, a transparent
 * background and no brush. The destructor restores that state, so the painter outlives the engine
 * and ends as it was before. Outlines are drawn one pixel inside their rectangle. Curves alone may
 * be antialiased. Clip changes use a stack kept by the engine, and text goes through GlyphBatch
 * with smoothing switched on only for that call.
 */
#include "platform/CanvasEngine.h"
#include "platform/LayoutFont.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace bw::platform {

namespace {

class PainterCanvasEngine final : public CanvasEngine {
public:
    // The save here pairs with the restore in the destructor, which also undoes any pen, brush,
    // clip, hints or transform set through the engine.
    explicit PainterCanvasEngine(QPainter& painter) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setBackgroundMode(Qt::TransparentMode);
        painter_.setBrush(Qt::NoBrush);
    }
    ~PainterCanvasEngine() override { painter_.restore(); }

    QPainter* painter() override { return &painter_; }
    // A painter with no device reports 96 dots per inch.
    int dpiX() const override { return painter_.device() ? painter_.device()->logicalDpiX() : 96; }
    int dpiY() const override { return painter_.device() ? painter_.device()->logicalDpiY() : 96; }
    void setAntialiasCurves(bool on) override { antialiasCurves_ = on; }

    void setPen(const CanvasPen& pen) override;
    void setBrush(QColor color, BrushStyle style) override {
        painter_.setBrush(style == BrushStyle::Clear ? QBrush(Qt::NoBrush)
                                                     : QBrush(color, QtBrushStyle(style)));
    }
    // An invalid colour means no background: transparent mode leaves whatever lies under dash gaps
    // and hatch patterns visible.
    void setBackground(QColor color) override {
        if (color.isValid()) {
            painter_.setBackground(color);
            painter_.setBackgroundMode(Qt::OpaqueMode);
        } else {
            painter_.setBackgroundMode(Qt::TransparentMode);
        }
    }

    void line(QPoint from, QPoint to) override { painter_.drawLine(from, to); }
    void rectangle(const QRect& rect) override;
    void fillRect(const QRect& rect, QColor color) override { painter_.fillRect(rect, color); }
    void fillRects(const QVector<QRect>& rects, QColor color) override {
        // Filled each on its own (the raster engine's fastest fill), with the one brush.
        const QBrush brush(color);
        for (const QRect& rect : rects)
            painter_.fillRect(rect, brush);
    }
    // The corner sizes are full widths and heights while Qt takes radii, so each is halved: 20 ×
    // 10 gives radii 10 and 5.
    void roundRect(const QRect& rect, int cornerWidth, int cornerHeight) override {
        strokeSmoothly([&] {
            painter_.drawRoundedRect(outline(rect), cornerWidth / 2.0, cornerHeight / 2.0);
        });
    }
    void ellipse(const QRect& rect) override {
        strokeSmoothly([&] { painter_.drawEllipse(outline(rect)); });
    }
    void polygon(const QVector<QPoint>& points) override {
        strokeSmoothly([&] { painter_.drawPolygon(points.constData(), int(points.size())); });
    }
    // Polylines, like lines, are not routed through strokeSmoothly and stay aliased.
    void polyline(const QVector<QPoint>& points) override {
        painter_.drawPolyline(points.constData(), int(points.size()));
    }

    // `had` tells "no clipping" apart from a clip region, since the two are restored differently.
    void saveClip() override { clips_.push_back({painter_.hasClipping(), painter_.clipRegion()}); }
    void restoreClip() override {
        Q_ASSERT(!clips_.empty());
        const SavedClip saved = clips_.back();
        clips_.pop_back();
        if (saved.had)
            painter_.setClipRegion(saved.region);
        else
            painter_.setClipping(false);
    }
    // With no clip yet, the rectangle becomes the clip; otherwise it narrows the current one.
    void intersectClip(const QRect& rect) override {
        painter_.setClipRect(rect, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    // With no clipping, every rectangle counts as visible, even one off the device.
    bool rectVisible(const QRect& rect) const override {
        return !painter_.hasClipping() || painter_.clipRegion().intersects(rect);
    }
    QRect visibleBounds() const override;

    QTransform transform() const override { return painter_.transform(); }
    void setTransform(const QTransform& transform) override { painter_.setTransform(transform); }

    void drawImage(const QRect& target, const QImage& image, bool smooth) override {
        // The smoothing hint is set for this image only and then reset to off.
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter_.drawImage(target, image);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    void drawGlyphs(GlyphBatch& batch) override;

private:
    struct SavedClip {
        bool had;
        QRegion region;
    };

    // The rectangle an outline is drawn on: a 1-pixel pen then covers left to right - 1.
    static QRectF outline(const QRect& rect) {
        // Example: left 10, width 5 gives a path from 10 to 14, so a 1-pixel pen covers pixels 10
        // to 14 and nothing at 15.
        return QRectF(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    }
    // Antialiasing goes on only around draw, and only when curves are to be smoothed, so lines
    // drawn later stay aliased.
    template <typename Draw> void strokeSmoothly(const Draw& draw) {
        if (antialiasCurves_)
            painter_.setRenderHint(QPainter::Antialiasing, true);
        draw();
        if (antialiasCurves_)
            painter_.setRenderHint(QPainter::Antialiasing, false);
    }

    QPainter& painter_;
    bool antialiasCurves_ = true;
    std::vector<SavedClip> clips_;
};

// A clear style sets no pen. Geometric pens take their cap and their pixel dash pattern from the
// state. Other pens take flat caps and the fixed pattern of their style. Joins are always mitred.
void PainterCanvasEngine::setPen(const CanvasPen& state) {
    if (state.style == PenStyle::Clear) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(state.color);
    pen.setWidth(state.width);
    pen.setJoinStyle(Qt::MiterJoin);
    if (state.geometric) {
        pen.setCapStyle(state.cap == PenCap::Flat    ? Qt::FlatCap
                        : state.cap == PenCap::Round ? Qt::RoundCap
                                                     : Qt::SquareCap);
        // With fewer than two lengths the pen stays solid.
        if (state.pattern.size() >= 2) {
            // Qt measures dashes in pen widths; the pattern is in pixels. A dash of 0 with
            // round ends leaves a dot of the pen's width.
            QVector<qreal> dashes;
            // Negative lengths count as 0. Example: width 3 and pattern {6, 3} become {2, 1} pen
            // widths.
            for (qreal length : state.pattern)
                dashes << std::max<qreal>(length, 0) / state.width;
            // A first dash of 0 is given a tiny positive length instead.
            if (dashes[0] == 0)
                dashes[0] = 1e-6;
            pen.setDashPattern(dashes);
        }
    } else {
        // A flat end stops 1-pixel lines one pixel before their end point.
        pen.setCapStyle(Qt::FlatCap);
        // Example: at width 2 each length is halved, so the dashes keep their size in pixels.
        const std::vector<double> dashes = DashPattern(state.style);
        if (!dashes.empty()) {
            QVector<qreal> scaled;
            for (double length : dashes)
                scaled << length / state.width;
            pen.setDashPattern(scaled);
        }
    }
    painter_.setPen(pen);
}

// The fill covers the whole rectangle; the brush is then taken off so drawRect strokes only, and
// put back afterwards.
void PainterCanvasEngine::rectangle(const QRect& rect) {
    if (painter_.brush().style() != Qt::NoBrush)
        painter_.fillRect(rect, painter_.brush());
    if (painter_.pen().style() == Qt::NoPen)
        return;
    const QBrush brush = painter_.brush();
    painter_.setBrush(Qt::NoBrush);
    // Shrunk by one as in outline(): a 10 × 10 rectangle at 0,0 gets its edges on pixels 0 and 9.
    painter_.drawRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
    painter_.setBrush(brush);
}

// Starts unbounded, narrows to the device's rectangle mapped back into user coordinates, then to
// the clip's bounds.
QRect PainterCanvasEngine::visibleBounds() const {
    QRect area = kUnboundedArea;
    // Only surfaces of pixels have a size that bounds drawing (a recorded picture grows).
    const QPaintDevice* device = painter_.device();
    const int type = device ? device->devType() : QInternal::UnknownDevice;
    if (type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget) {
        const QTransform toDevice = painter_.combinedTransform();
        // A transform that cannot be inverted leaves the area bounded only by the clip.
        if (toDevice.isInvertible())
            area = toDevice.inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    }
    if (painter_.hasClipping())
        area &= painter_.clipBoundingRect().toAlignedRect();
    return area;
}

void PainterCanvasEngine::drawGlyphs(GlyphBatch& batch) {
    // Text is smoothed on every surface; the pixel rules of lines stay as they were.
    const QPainter::RenderHints hints = painter_.renderHints();
    const QPainter::RenderHints textHints = QPainter::Antialiasing | QPainter::TextAntialiasing;
    if ((hints & textHints) != textHints)
        painter_.setRenderHints(textHints, true);
    batch.draw(painter_);
    // Only the hints that were off before are switched off again: with Antialiasing on and
    // TextAntialiasing off beforehand, only TextAntialiasing is cleared.
    if ((hints & textHints) != textHints)
        painter_.setRenderHints(textHints & ~hints, false);
}

} // namespace

// The returned engine holds a reference to painter, so the painter must outlive it.
std::unique_ptr<CanvasEngine> makePainterCanvasEngine(QPainter& painter) {
    return std::make_unique<PainterCanvasEngine>(painter);
}

} // namespace bw::platform
