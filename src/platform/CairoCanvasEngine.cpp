/*
 * A cairo-backed CanvasEngine that turns the canvas's drawing calls (lines, rectangles, rounded
 * rectangles, ellipses, polygons, images, glyph batches, clips) into cairo paths and paints on the
 * cairo_t it is given. Every coordinate is in a user space made of the canvas transform composed
 * on the matrix cr had when the engine was made. Pen, brush and background set beforehand are
 * applied per shape by stroke and fillWithBrush, fill first and then outline. Images, hatch tiles
 * and repeated drawings are cached as cairo surfaces. drawKept swaps cr_ for a recording context
 * while it records, and the destructor puts cr's first matrix back.
 */
#include "platform/CairoBarGlyphs.h"
#include "platform/CanvasEngine.h"
#include "platform/LayoutFont.h"

#include <QHash>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>
#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <list>
#include <unordered_set>
#include <vector>

namespace bw::platform {

namespace {

// Passes the colour's floating-point components with alpha unpremultiplied, as
// cairo_set_source_rgba expects.
void setSource(cairo_t* cr, const QColor& color) {
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// QTransform's m11, m12, m21, m22, dx, dy land in cairo's xx, yx, xy, yy, x0, y0, so x' = m11*x +
// m21*y + dx under both; the projective terms are not carried.
cairo_matrix_t cairoMatrix(const QTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

// A copy of image as a cairo surface (cairo keeps surfaces until the document ends), tagged
// with the image's key so that a picture on many pages is written to the file once.
cairo_surface_t* imageSurface(const QImage& image) {
    // Format_RGB32 matches cairo's RGB24 and premultiplied ARGB32 matches cairo's ARGB32, both
    // four bytes a pixel in native order, so rows copy byte for byte.
    const bool opaque = !image.hasAlphaChannel();
    const QImage converted =
        image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t* surface = cairo_image_surface_create(
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, converted.width(), converted.height());
    // cairo returns an error surface rather than null; it is handed back as it is and drawImage
    // skips it by its status.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    // Flushed before its pixels are written directly and marked dirty after, so cairo sees the new
    // data.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are copied one at a time because cairo's stride may be wider than width*4 (a 3-pixel
    // row is 12 bytes).
    const size_t row = size_t(converted.width()) * 4;
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(data + size_t(y) * size_t(stride), converted.constScanLine(y), row);
    cairo_surface_mark_dirty(surface);
    const QByteArray id = "bw-image-" + QByteArray::number(image.cacheKey());
    // cairo frees the id with std::free only once it accepts it; on refusal it is freed here, and
    // without memory the surface simply carries no id.
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(size_t(id.size())));
    if (copy) {
        std::memcpy(copy, id.constData(), size_t(id.size()));
        if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, copy,
                                        (unsigned long)id.size(), std::free,
                                        copy) != CAIRO_STATUS_SUCCESS)
            std::free(copy);
    }
    return surface;
}

// Recordings drawn on a surface: a PDF surface writes them when it ends (after the canvas may
// have gone), and a recording destroyed before would come out empty. They go with the surface.
bool keepUntilSurfaceEnds(cairo_surface_t* surface, cairo_surface_t* recording) {
    // Held as the target surface's user data; cairo runs the deleter when that surface is
    // destroyed, which drops each recording's reference.
    struct Recordings {
        std::vector<cairo_surface_t*> list;
        ~Recordings() {
            for (cairo_surface_t* recording : list)
                cairo_surface_destroy(recording);
        }
    };
    // cairo tells user-data slots apart by the key's address, so one static key gives every call
    // the same slot.
    static const cairo_user_data_key_t key = {};
    auto* held = static_cast<Recordings*>(cairo_surface_get_user_data(surface, &key));
    if (!held) {
        held = new Recordings;
        if (cairo_surface_set_user_data(surface, &key, held, [](void* data) {
                delete static_cast<Recordings*>(data);
            }) != CAIRO_STATUS_SUCCESS) {
            // A failed set does not run the deleter, so the list is deleted here; false makes
            // drawKept draw directly instead.
            delete held;
            return false;
        }
    }
    // The surface takes a reference of its own; the caller keeps its own in kept_ and releases it
    // separately.
    held->list.push_back(cairo_surface_reference(recording));
    return true;
}

// Does not own cr; base_ is cr's matrix at construction and each canvas transform is composed on
// top of it.
class CairoCanvasEngine final : public CanvasEngine {
public:
    CairoCanvasEngine(cairo_t* cr, int dpi) : cr_(cr), dpi_(dpi) {
        cairo_get_matrix(cr_, &base_);
        // Miter joins keep the corners of stroked rectangles and polygons square.
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    }
    // Only the engine's own references go; recordings also held by the target surface live on
    // until it ends.
    ~CairoCanvasEngine() override {
        for (cairo_surface_t* recording : kept_)
            cairo_surface_destroy(recording);
        for (const CachedImage& cached : images_)
            cairo_surface_destroy(cached.surface);
        for (cairo_surface_t* hatch : hatches_)
            cairo_surface_destroy(hatch);
        cairo_set_matrix(cr_, &base_);
    }

    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }

    void setPen(const CanvasPen& pen) override { pen_ = pen; }
    void setBrush(QColor color, BrushStyle style) override {
        brushColor_ = color;
        brushStyle_ = style;
    }
    void setBackground(QColor color) override { background_ = color; }

    void line(QPoint from, QPoint to) override;
    // The fill covers the whole rectangle; the outline is inset half a pixel and one pixel
    // narrower, so a one-unit pen lies on pixel centres: rect (10,10,5,5) strokes from 10.5 to
    // 14.5.
    void rectangle(const QRect& rect) override {
        fillWithBrush(
            [&] { cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height()); });
        stroke([&] {
            cairo_rectangle(cr_, rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1,
                            rect.height() - 1);
        });
    }
    // Ignores pen and brush; the path may be built before the source, since only cairo_fill uses
    // both.
    void fillRect(const QRect& rect, QColor color) override {
        cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
        setSource(cr_, color);
        cairo_fill(cr_);
    }
    void fillRects(const QVector<QRect>& rects, QColor color) override;
    void roundRect(const QRect& rect, int cornerWidth, int cornerHeight) override;
    void ellipse(const QRect& rect) override;
    // points must not be empty. Even-odd filling leaves the overlaps of a self-crossing outline
    // unfilled.
    void polygon(const QVector<QPoint>& points) override {
        const auto path = [&] {
            cairo_move_to(cr_, points[0].x() + 0.5, points[0].y() + 0.5);
            for (qsizetype i = 1; i < points.size(); ++i)
                cairo_line_to(cr_, points[i].x() + 0.5, points[i].y() + 0.5);
            cairo_close_path(cr_);
        };
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        fillWithBrush(path);
        stroke(path);
    }
    // Open path: the last point does not join the first.
    void polyline(const QVector<QPoint>& points) override {
        stroke([&] {
            cairo_move_to(cr_, points[0].x() + 0.5, points[0].y() + 0.5);
            for (qsizetype i = 1; i < points.size(); ++i)
                cairo_line_to(cr_, points[i].x() + 0.5, points[i].y() + 0.5);
        });
    }

    // cairo_save keeps cr's matrix, but transform_ lives outside cairo, so it is stacked
    // alongside; each saveClip needs a matching restoreClip.
    void saveClip() override {
        // The transform in force is saved with the clip, and in force again when it goes.
        cairo_save(cr_);
        savedTransforms_.push_back(transform_);
    }
    void restoreClip() override {
        Q_ASSERT(!savedTransforms_.empty());
        cairo_restore(cr_);
        transform_ = savedTransforms_.back();
        savedTransforms_.pop_back();
    }
    void intersectClip(const QRect& rect) override {
        cairo_new_path(cr_);
        cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr_);
    }
    // A bounding-box test against the clip extents in the current user space, not against the
    // exact clip shape.
    bool rectVisible(const QRect& rect) const override {
        double x1, y1, x2, y2;
        cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
        return rect.x() < x2 && rect.x() + rect.width() > x1 && rect.y() < y2 &&
               rect.y() + rect.height() > y1;
    }

    QRect visibleBounds() const override {
        // In the user space of the transform in force, as the canvas draws.
        double x1, y1, x2, y2;
        cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
        const QRectF area(QPointF(x1, y1), QPointF(x2, y2));
        // toAlignedRect rounds outward to whole units; an inverted area yields an empty QRect.
        return area.isValid() ? area.toAlignedRect() & kUnboundedArea : QRect();
    }

    QTransform transform() const override { return transform_; }
    // cairo_matrix_multiply applies user first, then base_: with base_ scaling by 0.5 and a
    // transform moving 100 right, canvas point (0,0) goes to (100,0), then to device (50,0).
    void setTransform(const QTransform& transform) override {
        transform_ = transform;
        cairo_matrix_t user = cairoMatrix(transform), result;
        cairo_matrix_multiply(&result, &user, &base_);
        cairo_set_matrix(cr_, &result);
    }

    void drawImage(const QRect& target, const QImage& image, bool smooth) override;
    // The batch draws on cr_ itself, which is the recording context while drawKept records.
    void drawGlyphs(GlyphBatch& batch) override { batch.draw(cr_); }

    bool keepsDrawings() const override { return true; }
    void drawKept(const QByteArray& key, const std::function<void()>& draw) override;

private:
    struct CachedImage {
        qint64 key;
        cairo_surface_t* surface;
    };

    bool dashed() const {
        return pen_.geometric ? pen_.pattern.size() >= 2 : !DashPattern(pen_.style).empty();
    }
    template <typename Path> void stroke(const Path& path);
    template <typename Path> void fillWithBrush(const Path& path);
    cairo_surface_t* hatch(QColor color, BrushStyle style);

    // Swapped for a recording context for the span of drawKept's draw call.
    cairo_t* cr_;
    int dpi_;
    cairo_matrix_t base_;
    QTransform transform_;
    std::vector<QTransform> savedTransforms_;
    CanvasPen pen_;
    QColor brushColor_;
    BrushStyle brushStyle_ = BrushStyle::Clear;
    QColor background_;
    // Pictures drawn lately: a picture repeated on the page is converted once.
    std::list<CachedImage> images_;
    // One 8x8 tile per colour and style, kept for the engine's life.
    QHash<QPair<QRgb, int>, cairo_surface_t*> hatches_;
    // Kept drawings as recording surfaces, which the PDF surface writes once as a form that
    // every later use shows; and the hashes of the keys seen once, which get recorded the next
    // time they come.
    QHash<QByteArray, cairo_surface_t*> kept_;
    std::unordered_set<size_t> seenOnce_;
    // True while a drawing is being recorded: a nested drawKept then draws straight into that
    // recording.
    bool recording_ = false;
};

// The path is cleared first so nothing left on cr is stroked; a cosmetic pen always gets butt
// caps.
template <typename Path> void CairoCanvasEngine::stroke(const Path& path) {
    if (pen_.style == PenStyle::Clear)
        return;
    cairo_new_path(cr_);
    path();
    cairo_set_line_width(cr_, pen_.width);
    cairo_set_line_cap(cr_, !pen_.geometric || pen_.cap == PenCap::Flat ? CAIRO_LINE_CAP_BUTT
                            : pen_.cap == PenCap::Round                 ? CAIRO_LINE_CAP_ROUND
                                                                        : CAIRO_LINE_CAP_SQUARE);
    std::vector<double> dashes;
    if (pen_.geometric) {
        for (qreal length : pen_.pattern)
            dashes.push_back(std::max<qreal>(length, 0));
    } else {
        dashes = DashPattern(pen_.style);
    }
    double total = 0;
    for (double d : dashes)
        total += d;
    // Dashes need two lengths and a positive total, otherwise the line is solid.
    if (dashes.size() >= 2 && total > 0) {
        // The gaps of a dashed line show the background colour when there is one.
        if (background_.isValid()) {
            // The gaps are painted first with a solid stroke of the same path in the background
            // colour, then the dashes go over it.
            cairo_set_dash(cr_, nullptr, 0, 0);
            setSource(cr_, background_);
            cairo_stroke_preserve(cr_);
        }
        cairo_set_dash(cr_, dashes.data(), int(dashes.size()), 0);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    setSource(cr_, pen_.color);
    cairo_stroke(cr_);
}

// Solid brushes fill once; hatch brushes fill the background colour (when valid) under the
// pattern, so only the hatch lines are left transparent otherwise.
template <typename Path> void CairoCanvasEngine::fillWithBrush(const Path& path) {
    if (brushStyle_ == BrushStyle::Clear)
        return;
    cairo_new_path(cr_);
    path();
    if (brushStyle_ == BrushStyle::Solid) {
        setSource(cr_, brushColor_);
        cairo_fill(cr_);
        return;
    }
    if (background_.isValid()) {
        setSource(cr_, background_);
        cairo_fill_preserve(cr_);
    }
    // Hatches are the painter's own 8-pixel patterns, laid on the page's pixel grid.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(hatch(brushColor_, brushStyle_));
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Pattern space is user space mapped through transform_, which is the space under base_, so
    // the tile stays fixed to that grid however the canvas transform moves or scales shapes.
    const cairo_matrix_t toPage = cairoMatrix(transform_);
    cairo_pattern_set_matrix(pattern, &toPage);
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    cairo_pattern_destroy(pattern);
}

cairo_surface_t* CairoCanvasEngine::hatch(QColor color, BrushStyle style) {
    // Cached by premultiplied-independent RGBA value and style together, so the same style in two
    // colours makes two tiles.
    const QPair<QRgb, int> key(color.rgba(), int(style));
    if (cairo_surface_t* cached = hatches_.value(key))
        return cached;
    // QPainter paints Qt's own hatch into a premultiplied ARGB32 image, whose bytes match cairo's
    // ARGB32 and are copied row by row.
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.fillRect(tile.rect(), QBrush(color, QtBrushStyle(style)));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 8; ++y)
        std::memcpy(data + y * stride, tile.constScanLine(y), 8 * 4);
    cairo_surface_mark_dirty(surface);
    hatches_.insert(key, surface);
    return surface;
}

void CairoCanvasEngine::line(QPoint from, QPoint to) {
    // Geometric pens and diagonal lines run from centre to centre of the end pixels.
    if (pen_.geometric || (from.x() != to.x() && from.y() != to.y())) {
        stroke([&] {
            cairo_move_to(cr_, from.x() + 0.5, from.y() + 0.5);
            cairo_line_to(cr_, to.x() + 0.5, to.y() + 0.5);
        });
        return;
    }
    // A plain straight line covers the pixels from its start to the one before its end: along
    // the line it runs between pixel edges, across it on the pixel centres.
    stroke([&] {
        if (from.y() == to.y()) {
            // From (2,5) to (6,5) the stroke spans x 2 to 6 at y 5.5, covering pixels 2 to 5;
            // reversed, (6,5) to (2,5) shifts to 7 to 3, covering pixels 6 down to 3. A
            // zero-length line draws nothing with butt caps.
            const double shift = to.x() < from.x() ? 1 : 0;
            cairo_move_to(cr_, from.x() + shift, from.y() + 0.5);
            cairo_line_to(cr_, to.x() + shift, to.y() + 0.5);
        } else {
            const double shift = to.y() < from.y() ? 1 : 0;
            cairo_move_to(cr_, from.x() + 0.5, from.y() + shift);
            cairo_line_to(cr_, to.x() + 0.5, to.y() + shift);
        }
    });
}

void CairoCanvasEngine::fillRects(const QVector<QRect>& rects, QColor color) {
    // The colour is set once for all; bars in lanes go out as runs of glyphs.
    setSource(cr_, color);
    FillRectsAsBarGlyphs(cr_, rects);
}

void CairoCanvasEngine::roundRect(const QRect& rect, int cornerWidth, int cornerHeight) {
    const double x = rect.x() + 0.5, y = rect.y() + 0.5;
    const double w = rect.width() - 1, h = rect.height() - 1;
    // Radii are half the given corner sizes, capped at half the inset box: cornerWidth 20 on width
    // 11 gives w 10 and rx 5.
    const double rx = std::clamp(cornerWidth / 2.0, 0.0, w / 2);
    const double ry = std::clamp(cornerHeight / 2.0, 0.0, h / 2);
    const auto path = [&] {
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(cr_, x, y, w, h);
            return;
        }
        // Each arc is drawn in a scaled space to make it elliptical; cairo stores path points in
        // device space, so restoring the matrix keeps the arc as drawn.
        const auto corner = [&](double cx, double cy, double from) {
            cairo_save(cr_);
            cairo_translate(cr_, cx, cy);
            cairo_scale(cr_, rx, ry);
            cairo_arc(cr_, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr_);
        };
        cairo_new_sub_path(cr_);
        // Going clockwise on the y-down page: top right, bottom right, bottom left, top left, each
        // arc joined to the last by a straight side.
        corner(x + w - rx, y + ry, -M_PI / 2);
        corner(x + w - rx, y + h - ry, 0);
        corner(x + rx, y + h - ry, M_PI / 2);
        corner(x + rx, y + ry, M_PI);
        cairo_close_path(cr_);
    };
    fillWithBrush(path);
    stroke(path);
}

void CairoCanvasEngine::ellipse(const QRect& rect) {
    const double w = rect.width() - 1, h = rect.height() - 1;
    const auto path = [&] {
        cairo_new_sub_path(cr_);
        cairo_save(cr_);
        cairo_translate(cr_, rect.x() + 0.5 + w / 2, rect.y() + 0.5 + h / 2);
        // A width or height of one gives a zero radius; the 1e-3 floor keeps the scale matrix
        // invertible, which cairo requires.
        cairo_scale(cr_, std::max(w / 2, 1e-3), std::max(h / 2, 1e-3));
        cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr_);
        cairo_close_path(cr_);
    };
    fillWithBrush(path);
    stroke(path);
}

void CairoCanvasEngine::drawImage(const QRect& target, const QImage& image, bool smooth) {
    const qint64 key = image.cacheKey();
    // A most-recent-first list of up to 16; a hit stays where it is, so the earliest inserted
    // surface is the one evicted.
    auto it = std::find_if(images_.begin(), images_.end(),
                           [key](const CachedImage& c) { return c.key == key; });
    if (it == images_.end()) {
        constexpr size_t kCachedImages = 16;
        if (images_.size() >= kCachedImages) {
            cairo_surface_destroy(images_.back().surface);
            images_.pop_back();
        }
        images_.push_front({key, imageSurface(image)});
        it = images_.begin();
    }
    cairo_surface_t* surface = it->surface;
    // A failed surface stays cached, so the same image is not converted again, and draws nothing.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cr_);
    // Clipped to the target, then scaled so the whole image fills it exactly.
    cairo_translate(cr_, target.x(), target.y());
    cairo_scale(cr_, double(target.width()) / image.width(),
                double(target.height()) / image.height());
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Padding repeats the edge pixels beyond the image, so smooth filtering does not blend the
    // border with transparency.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// First sighting of a key draws directly and notes its hash; the second records and keeps the
// drawing; every later one paints the recording.
void CairoCanvasEngine::drawKept(const QByteArray& key, const std::function<void()>& draw) {
    // Drawings kept at most: each stays in memory until the document ends.
    constexpr qsizetype kMaxKept = 4096;
    constexpr size_t kMaxSeen = 1 << 20;
    if (recording_) {
        draw();
        return;
    }
    cairo_surface_t* recording = kept_.value(key);
    if (!recording) {
        // A drawing seen once may never come again: only the second sighting is recorded.
        if (kept_.size() >= kMaxKept) {
            draw();
            return;
        }
        // When the set is full it is emptied, and every key counts as unseen again.
        if (seenOnce_.size() >= kMaxSeen)
            seenOnce_.clear();
        // Only hashes are stored, so a key whose hash another key already left is taken as seen.
        if (seenOnce_.insert(qHash(key)).second) {
            draw();
            return;
        }
        // The recording takes the drawing as the page would, in the page's own units, so it
        // is shown without a transformation of its own. It is bounded (an unbounded one loses
        // memory in this cairo) by the largest sheet a PDF has, 200 inches, on every side.
        const cairo_rectangle_t bounds = {-14400, -14400, 28800, 28800};
        recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
        cairo_t* page = cr_;
        cairo_t* into = cairo_create(recording);
        cairo_set_line_join(into, CAIRO_LINE_JOIN_MITER);
        {
            // Runs even when draw throws: cr_ and recording_ go back, and the page context gets
            // base_ composed with transform_ again, which draw may have changed through the
            // engine.
            const auto back = qScopeGuard([&] {
                cr_ = page;
                recording_ = false;
                setTransform(transform_);
                cairo_destroy(into);
            });
            cr_ = into;
            recording_ = true;
            // The recording context gets the page's full matrix (base_ then transform_), so it
            // records in the page's device units.
            setTransform(transform_);
            try {
                draw();
            } catch (...) {
                cairo_surface_destroy(recording);
                throw;
            }
        }
        // cr_ is the page again here; if the recording failed or cannot be tied to the page's
        // surface, the drawing is drawn directly and nothing is kept.
        if (cairo_surface_status(recording) != CAIRO_STATUS_SUCCESS ||
            !keepUntilSurfaceEnds(cairo_get_target(cr_), recording)) {
            cairo_surface_destroy(recording);
            draw();
            return;
        }
        kept_.insert(key, recording);
    }
    cairo_save(cr_);
    // The identity matrix because the recording is already in device units.
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, recording, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

} // namespace

// The engine borrows cr and must be destroyed while cr is still alive, since its destructor resets
// cr's matrix.
std::unique_ptr<CanvasEngine> makeCairoCanvasEngine(cairo_t* cr, int dpi) {
    return std::make_unique<CairoCanvasEngine>(cr, dpi);
}

} // namespace bw::platform
