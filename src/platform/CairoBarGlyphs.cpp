#include "platform/CairoBarGlyphs.h"

#include "platform/CairoFonts.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace bw::platform {

namespace {

// Lanes of fewer rectangles are filled: a run of glyphs has a set-up of its own (a text
// object with its font and matrix), which pays only over several bars.
constexpr int kMinRun = 4;

// Glyph g of the bar font is a bar g user-space units long along its lane and one lane
// thick. The font matrix scales one font unit to a power of two of units along the lane and
// to the lane's thickness across. A glyph advances by its own length; the gap to the next bar
// is a shift of the run, which a PDF writes as a small whole number as long as it is at
// most ten font units long (so the unit grows with the widest gap of the lanes).
cairo_status_t renderBar(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                         cairo_text_extents_t* extents) {
    cairo_matrix_t m;
    cairo_scaled_font_get_font_matrix(font, &m);
    const double unit = std::hypot(m.xx, m.yx);
    const double length = unit > 0 ? double(glyph) / unit : 0;
    cairo_rectangle(cr, 0, 0, length, 1);
    cairo_fill(cr);
    extents->x_advance = length;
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

// Lanes run across (along x: rectangles of one top and height) or down (along y: rectangles
// of one left and width).
enum class LaneDirection { Across, Down };

// A rectangle seen in its lane.
struct LaneBar {
    LaneDirection direction;
    int thickness; // the lane's height across, its width down
    int laneStart; // its top across, its left down
    int start, length;
    auto key() const { return std::tie(direction, thickness, laneStart, start, length); }
    bool operator<(const LaneBar& o) const { return key() < o.key(); }
};

// The lane each rectangle belongs to, whichever of its two lanes holds more rectangles;
// rectangles whose lanes are both short are left in plain.
std::vector<LaneBar> sortIntoLanes(const QVector<QRect>& rects, QVector<QRect>& plain) {
    QHash<QPair<int, int>, int> across, down;
    for (const QRect& r : rects) {
        ++across[{r.y(), r.height()}];
        ++down[{r.x(), r.width()}];
    }
    std::vector<LaneBar> bars;
    bars.reserve(size_t(rects.size()));
    for (const QRect& r : rects) {
        const int a = across.value({r.y(), r.height()});
        const int d = down.value({r.x(), r.width()});
        if (std::max(a, d) < kMinRun)
            plain.append(r);
        else if (a >= d)
            bars.push_back({LaneDirection::Across, r.height(), r.y(), r.x(), r.width()});
        else
            bars.push_back({LaneDirection::Down, r.width(), r.x(), r.y(), r.height()});
    }
    std::sort(bars.begin(), bars.end());
    return bars;
}

// Draws bars of one direction and thickness, sorted by lane and along it, as one run.
void showBars(cairo_t* cr, const LaneBar* first, const LaneBar* last) {
    long long widestGap = 0;
    for (const LaneBar* b = first + 1; b < last; ++b)
        if (b->laneStart == b[-1].laneStart)
            widestGap =
                std::max(widestGap, std::llabs(b->start - (long long)(b[-1].start) - b[-1].length));
    double unit = 1;
    while (unit * 8 < double(widestGap))
        unit *= 2;

    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(size_t(last - first));
    const bool across = first->direction == LaneDirection::Across;
    for (const LaneBar* b = first; b < last; ++b) {
        if (across)
            glyphs.push_back({(unsigned long)b->length, double(b->start), double(b->laneStart)});
        else
            glyphs.push_back(
                {(unsigned long)b->length, double(b->laneStart + b->thickness), double(b->start)});
    }
    cairo_matrix_t matrix;
    if (across)
        cairo_matrix_init(&matrix, unit, 0, 0, first->thickness, 0, 0);
    else // turned a quarter clockwise: glyphs advance down, their thickness lies to the left
        cairo_matrix_init(&matrix, 0, unit, -first->thickness, 0, 0, 0);
    cairo_set_font_matrix(cr, &matrix);
    // The bars stand for no text: one cluster of no characters over all glyphs.
    const cairo_text_cluster_t noText = {0, int(glyphs.size())};
    cairo_show_text_glyphs(cr, "", 0, glyphs.data(), int(glyphs.size()), &noText, 1,
                           cairo_text_cluster_flags_t(0));
}

} // namespace

void FillRectsAsBarGlyphs(cairo_t* cr, const QVector<QRect>& rects) {
    QVector<QRect> plain;
    const std::vector<LaneBar> bars = sortIntoLanes(rects, plain);
    if (!bars.empty()) {
        cairo_save(cr);
        cairo_set_font_face(cr, barFace());
        cairo_set_font_options(cr, cairoTextOptions());
        const LaneBar* end = bars.data() + bars.size();
        for (const LaneBar* first = bars.data(); first < end;) {
            const LaneBar* last = first + 1;
            while (last < end && last->direction == first->direction &&
                   last->thickness == first->thickness)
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
