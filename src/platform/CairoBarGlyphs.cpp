#include "platform/CairoBarGlyphs.h"

#include "platform/CairoFonts.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <cairo.h>
#include <tuple>
#include <vector>

namespace bw::platform {

namespace {

// Lanes of fewer rectangles are filled: a run of glyphs has a set-up of its own (a text
// object with its font and matrix), which pays only over several bars.
constexpr int kMinRun = 4;

// One font unit along a lane, in user-space units: a power of two, so that every shift of a
// run (in thousandths of a unit) and every glyph's length (in a glyph procedure's three
// decimals) is exact, and the glyphs lie on the rectangles' own edges. A gap wider than ten
// units is a move of its own.
constexpr double kUnit = 8;

// Half the side of the box each bar glyph claims, in font units (see renderBar).
constexpr double kLargeBox = 256;

// Glyph g of the bar font is a bar g user-space units long along its lane and one lane
// thick: the font matrix scales kUnit units along and the lane's thickness across to one font
// unit. A glyph advances by its own length; the gap to the next bar is a shift of the run.
cairo_status_t renderBar(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr,
                         cairo_text_extents_t* extents) {
    const double length = double(glyph) / kUnit;
    cairo_rectangle(cr, 0, 0, length, 1);
    cairo_fill(cr);
    extents->x_advance = length;
    // The glyph's box is given far larger than the bar: readers keep a picture of each small
    // glyph, made at the place it first came, and show it whole pixels apart after that,
    // which moves bars by up to a pixel wherever the page is shown at another resolution
    // than the one it was drawn at (a barcode then scans no more). A glyph this large is no
    // picture kept but the bar drawn where it is.
    extents->x_bearing = -kLargeBox;
    extents->y_bearing = -kLargeBox;
    extents->width = 2 * kLargeBox;
    extents->height = 2 * kLargeBox;
    return CAIRO_STATUS_SUCCESS;
}

cairo_font_face_t* barFace() {
    // One face for the program's life: a PDF surface refers to it until the file is finished.
    static cairo_font_face_t* const face = [] {
        cairo_font_face_t* f = cairo_user_font_face_create();
        cairo_user_font_face_set_render_glyph_func(f, renderBar);
        return f;
    }();
    return face;
}

// A rectangle in its lane: a row of rectangles of one top and height.
struct LaneBar {
    int thickness, top;
    int left, length;
    auto key() const { return std::tie(thickness, top, left, length); }
    bool operator<(const LaneBar& o) const { return key() < o.key(); }
};

// The rectangles of lanes of kMinRun or more, sorted by thickness, lane and place; the others
// go to plain.
std::vector<LaneBar> sortIntoLanes(const QVector<QRect>& rects, QVector<QRect>& plain) {
    QHash<QPair<int, int>, int> lanes;
    for (const QRect& r : rects)
        ++lanes[{r.y(), r.height()}];
    std::vector<LaneBar> bars;
    bars.reserve(size_t(rects.size()));
    for (const QRect& r : rects) {
        if (lanes.value({r.y(), r.height()}) < kMinRun)
            plain.append(r);
        else
            bars.push_back({r.height(), r.y(), r.x(), r.width()});
    }
    std::sort(bars.begin(), bars.end());
    return bars;
}

// Draws bars of one thickness, sorted by lane and along it, as one run.
void showBars(cairo_t* cr, const LaneBar* first, const LaneBar* last) {
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(size_t(last - first));
    for (const LaneBar* b = first; b < last; ++b)
        glyphs.push_back({(unsigned long)b->length, double(b->left), double(b->top)});
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, kUnit, 0, 0, first->thickness, 0, 0);
    cairo_set_font_matrix(cr, &matrix);
    // The bars stand for no text: one cluster of no characters over all glyphs.
    const cairo_text_cluster_t noText = {0, int(glyphs.size())};
    cairo_show_text_glyphs(cr, "", 0, glyphs.data(), int(glyphs.size()), &noText, 1,
                           cairo_text_cluster_flags_t(0));
}

// Whether user space is the device's, scaled and moved only: this cairo writes the boxes of
// the glyphs of a turned or mirrored font wrong, and readers cut the glyphs at them.
bool upright(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
}

} // namespace

void FillRectsAsBarGlyphs(cairo_t* cr, const QVector<QRect>& rects) {
    QVector<QRect> plain;
    std::vector<LaneBar> bars;
    if (upright(cr))
        bars = sortIntoLanes(rects, plain);
    else
        plain = rects;
    if (!bars.empty()) {
        cairo_save(cr);
        cairo_set_font_face(cr, barFace());
        cairo_set_font_options(cr, cairoTextOptions());
        const LaneBar* end = bars.data() + bars.size();
        for (const LaneBar* first = bars.data(); first < end;) {
            const LaneBar* last = first + 1;
            while (last < end && last->thickness == first->thickness)
                ++last;
            showBars(cr, first, last);
            first = last;
        }
        cairo_restore(cr);
    }
    for (const QRect& rect : plain) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_fill(cr);
    }
}

} // namespace bw::platform
