#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace bw::platform {

class CanvasEngine;
class GlyphBatch;

// Pen styles of the drawing layer (the order of the platform's pen style numbers).
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

// Brush styles, in the order report templates number them (bsSolid = 0 ... bsDiagCross = 7).
enum class BrushStyle {
    Solid,
    Clear,
    Horizontal,
    Vertical,
    FDiagonal,
    BDiagonal,
    Cross,
    DiagCross
};

// Line ends of a geometric pen.
enum class PenCap { Square, Flat, Round };

// The pen a canvas draws lines and outlines with.
struct CanvasPen {
    QColor color = Qt::black;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    // A geometric pen has line ends and its own dash pattern; a plain one stops 1-pixel lines
    // one pixel before their end point and dashes with the platform's patterns.
    bool geometric = false;
    PenCap cap = PenCap::Square;
    std::vector<qreal> pattern;
};

// What a canvas draws on: printers and PDF files get smoothed pictures, and the designer's
// marks are left off.
enum class CanvasTarget { Screen, Image, Printer };

// The one drawing surface of the report library: report objects draw in integer device pixels
// through it, on screen widgets, images, PDF files and printers alike. It fixes the pixel
// rules the report layouts were made for, in one place:
// - a rectangle, ellipse or fill given as (left, top, right, bottom) covers the pixels from
//   left to right - 1 and top to bottom - 1 (right and bottom are outside);
// - a 1-pixel line from A to B covers A and stops one pixel before B;
// - a wider pen is centred on the line; pen widths are device pixels, so the caller scales them;
// - straight lines, rectangles and fills are drawn without antialiasing (exact pixels);
//   ellipses, rounded corners and slanted polygon edges are smoothed on every target but
//   images made for pixel comparison (AntialiasCurves off).
// Scale and offset are the caller's: the canvas only sees device pixels.
//
// Two engines draw: QPainter (screen, images, the preview) and cairo (PDF files and print jobs,
// see PdfDocument). They follow the same rules, so a page looks the same on both.
class Canvas {
public:
    // Draws through painter, whose state is put back when the canvas goes.
    explicit Canvas(QPainter& painter, CanvasTarget target = CanvasTarget::Screen);
    Canvas(std::unique_ptr<CanvasEngine> engine, CanvasTarget target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The painter underneath, for the designer's own marks; only canvases made over a painter
    // have one.
    bool hasPainter() const;
    QPainter& painter();
    CanvasTarget target() const { return target_; }
    bool isPrinter() const { return target_ == CanvasTarget::Printer; }
    // Device pixels per inch across and down.
    int dpiX() const;
    int dpiY() const;
    // Whether curves are smoothed (on by default).
    void setAntialiasCurves(bool on);

    // ---- transformation of later drawing (device pixels to device pixels)
    QTransform transform() const;
    void setTransform(const QTransform& transform);
    void translate(qreal dx, qreal dy) {
        setTransform(QTransform::fromTranslate(dx, dy) * transform());
    }
    void rotate(qreal degrees) {
        QTransform turn;
        turn.rotate(degrees);
        setTransform(turn * transform());
    }

    // ---- pen and brush
    // Width in device pixels (below 1 counts as 1, above 2000 as 2000). Dashed styles use the
    // platform's patterns.
    void setPen(QColor color, int width = 1, PenStyle style = PenStyle::Solid);
    // A geometric pen: any width, with line ends, and optionally a user dash pattern of two
    // lengths in pixels (dash, gap; a dash of 0 with round ends draws dots).
    void setGeometricPen(QColor color, int width, PenCap cap, std::vector<qreal> pattern = {});
    void setBrush(QColor color, BrushStyle style = BrushStyle::Solid);
    void setClearBrush() { setBrush(QColor(), BrushStyle::Clear); }
    // The colour that fills the gaps of dashed pens and hatch brushes; none leaves them clear.
    void setBackground(QColor color);

    // ---- lines and shapes (device pixels)
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void line(int x1, int y1, int x2, int y2) {
        moveTo(x1, y1);
        lineTo(x2, y2);
    }
    // A line of n parallel 1-pixel lines, offsets -(n div 2) .. n - 1 - (n div 2), moved
    // vertically for a line that is more horizontal than vertical, else horizontally.
    void thickLine(int x1, int y1, int x2, int y2, int n);
    void rectangle(int left, int top, int right, int bottom);
    void fillRect(int left, int top, int right, int bottom, QColor color);
    // Fills rectangles (left, top, width, height; empty ones are left out) in one colour, with
    // the pixels fillRect would give each, in the way each surface does that fastest (a
    // barcode's bars).
    void fillRects(const QVector<QRect>& rects, QColor color);
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void ellipse(int left, int top, int right, int bottom);
    void polygon(const QVector<QPoint>& points);
    void polyline(const QVector<QPoint>& points);
    void setPixel(int x, int y, QColor color);

    // ---- clipping
    // Restores the clip it was made at when it goes.
    class ClipScope {
    public:
        explicit ClipScope(Canvas& canvas);
        ~ClipScope();
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        Canvas& canvas_;
    };
    void intersectClip(const QRect& rect);
    // Whether any part of rect can show through the current clip.
    bool rectVisible(const QRect& rect) const;
    // The bounds of what can still show: the clip's, within the surface where the surface has
    // a known size; unbounded (a very large rectangle) where nothing limits drawing. Drawing
    // that repeats far beyond the visible part (the rules of a very tall memo) stops there.
    QRect visibleBounds() const;

    // ---- text recording
    // Hears every text fragment drawn on the canvas: its text and its bounding box in device
    // pixels. Whatever draws text through the canvas reports it with recordText (searching
    // drawn pages needs the text, which glyph runs no longer carry).
    using TextRecorder = std::function<void(const QString& text, const QRectF& bounds)>;
    void setTextRecorder(TextRecorder recorder) { textRecorder_ = std::move(recorder); }
    bool recordsText() const { return bool(textRecorder_); }
    void recordText(const QString& text, const QRectF& bounds) {
        if (textRecorder_)
            textRecorder_(text, bounds);
    }

    // ---- pictures
    // Draws the image stretched into target; smooth asks for filtered scaling.
    void drawImage(const QRect& target, const QImage& image, bool smooth);

    // ---- text
    // Draws what the batch gathered and empties it.
    void drawGlyphs(GlyphBatch& batch);

    // ---- kept drawings
    // Whether the canvas keeps drawings that repeat (a vector file then holds such a drawing
    // once and shows it again wherever it comes back); never while text is recorded.
    bool keepsDrawings() const;
    // Draws what draw draws on this canvas. key stands for exactly that drawing at that place:
    // a canvas that keeps drawings records it the second time the key comes and shows the
    // recording for it from then on, without calling draw.
    void drawKept(const QByteArray& key, const std::function<void()>& draw);

private:
    std::unique_ptr<CanvasEngine> engine_;
    CanvasTarget target_;
    QPoint current_;
    CanvasPen pen_;
    TextRecorder textRecorder_;
};

} // namespace bw::platform
