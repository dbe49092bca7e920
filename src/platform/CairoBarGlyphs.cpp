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

// One font unit, in user-space units. A PDF places each glyph of a run by a whole number of
// thousandths of a font unit from the one before, and a glyph procedure writes lengths with
// three decimals: with a unit that divides 1000 both are exact, and the glyphs lie on the
// rectangles' own edges. A run moves on with a command of its own once its shifts add up to
// ten units: a unit this large keeps the gaps of a whole barcode in one run.
constexpr int kUnit = 100;

// Half the side of the box each bar glyph claims, in font units along and across its lane:
// whole numbers, which a PDF writes exactly (see renderBar). Longer or thicker bars are
// filled.
constexpr int kLargeBoxAlong = 20;
constexpr int kLargeBoxAcross = 320;

// A glyph's code holds its bar's length along the lane in its low bits and its thickness
// across above them (both in user-space units): one font serves lanes of every thickness.
constexpr int kThicknessShift = 16;
static_assert(kLargeBoxAlong * kUnit < (1 << kThicknessShift));

unsigned long barGlyph(int length, int thickness) {
    return (unsigned long)length | (unsigned long)thickness << kThicknessShift;
}

// Glyph barGlyph(length, thickness) of the bar font is that bar, lying along the font's x
// axis from its origin down to its thickness (the font matrix scales kUnit user-space units
// to one font unit, and turns the font for bars of a lane down the page). It advances by its
// own length; the gap to the next bar is a shift of the run.
cairo_status_t renderBar(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr,
                         cairo_text_extents_t* extents) {
    const double length = double(glyph & ((1ul << kThicknessShift) - 1)) / kUnit;
    const double thickness = double(glyph >> kThicknessShift) / kUnit;
    cairo_rectangle(cr, 0, 0, length, thickness);
    cairo_fill(cr);
    extents->x_advance = length;
    // The glyph's box is given far larger than the bar: readers keep a picture of each small
    // glyph, made at the place it first came, and show it whole pixels apart after that,
    // which moves bars by up to a pixel wherever the page is shown at another resolution
    // than the one it was drawn at (a barcode then scans no more). A glyph this large is no
    // picture kept but the bar drawn where it is.
    extents->x_bearing = -kLargeBoxAlong;
    extents->y_bearing = -kLargeBoxAcross;
    extents->width = 2 * kLargeBoxAlong;
    extents->height = 2 * kLargeBoxAcross;
    return CAIRO_STATUS_SUCCESS;
}

// The font's extents hold every glyph's box: this cairo first bounds a run of glyphs by
// their origins widened by the font's height or widest advance, and cuts the run at that
// bound (the clip it writes), so a bar reaching further from its origin would be cut.
cairo_status_t initBarFont(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
    extents->ascent = extents->descent = kLargeBoxAcross;
    extents->height = 2 * kLargeBoxAcross;
    extents->max_x_advance = 2 * kLargeBoxAcross;
    return CAIRO_STATUS_SUCCESS;
}

cairo_font_face_t* barFace() {
    // One face for the program's life: a PDF surface refers to it until the file is finished.
    static cairo_font_face_t* const face = [] {
        cairo_font_face_t* f = cairo_user_font_face_create();
        cairo_user_font_face_set_init_func(f, initBarFont);
        cairo_user_font_face_set_render_glyph_func(f, renderBar);
        return f;
    }();
    return face;
}

// Lanes run across (along x: rectangles of one top and height, the bars of an upright
// barcode) or down (along y: rectangles of one left and width, the bars of a turned one).
enum class LaneDirection { Across, Down };

// A rectangle seen in its lane.
struct LaneBar {
    LaneDirection direction;
    int thickness; // the lane's height across, its width down
    int laneStart; // its top across, its left down
    int start, length;
    auto key() const { return std::tie(direction, laneStart, thickness, start, length); }
    bool operator<(const LaneBar& o) const { return key() < o.key(); }
};

// The rectangles of lanes of kMinRun or more that fit a glyph's box, sorted by direction,
// lane and place: a rectangle goes across if its row is long enough, else down if its column
// is; the others go to plain.
std::vector<LaneBar> sortIntoLanes(const QVector<QRect>& rects, QVector<QRect>& plain) {
    QHash<QPair<int, int>, int> rows, columns;
    const auto fits = [](int length, int thickness) {
        return length < kLargeBoxAlong * kUnit && thickness < kLargeBoxAcross * kUnit;
    };
    for (const QRect& r : rects) {
        if (fits(r.width(), r.height()))
            ++rows[{r.y(), r.height()}];
        if (fits(r.height(), r.width()))
            ++columns[{r.x(), r.width()}];
    }
    std::vector<LaneBar> bars;
    bars.reserve(size_t(rects.size()));
    for (const QRect& r : rects) {
        if (fits(r.width(), r.height()) && rows.value({r.y(), r.height()}) >= kMinRun)
            bars.push_back({LaneDirection::Across, r.height(), r.y(), r.x(), r.width()});
        else if (fits(r.height(), r.width()) && columns.value({r.x(), r.width()}) >= kMinRun)
            bars.push_back({LaneDirection::Down, r.width(), r.x(), r.y(), r.height()});
        else
            plain.append(r);
    }
    std::sort(bars.begin(), bars.end());
    return bars;
}

// Draws bars of one direction, sorted by lane and along it, as one run.
void showBars(cairo_t* cr, const LaneBar* first, const LaneBar* last) {
    const bool across = first->direction == LaneDirection::Across;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(size_t(last - first));
    for (const LaneBar* b = first; b < last; ++b) {
        const unsigned long glyph = barGlyph(b->length, b->thickness);
        if (across)
            glyphs.push_back({glyph, double(b->start), double(b->laneStart)});
        else // the font turned a quarter clockwise: the bar's thickness lies to the left
            glyphs.push_back({glyph, double(b->laneStart + b->thickness), double(b->start)});
    }
    cairo_matrix_t matrix;
    if (across)
        cairo_matrix_init_scale(&matrix, kUnit, kUnit);
    else
        cairo_matrix_init(&matrix, 0, kUnit, -kUnit, 0, 0, 0);
    cairo_set_font_matrix(cr, &matrix);
    // The bars stand for no text: one cluster of no characters over all glyphs.
    const cairo_text_cluster_t noText = {0, int(glyphs.size())};
    cairo_show_text_glyphs(cr, "", 0, glyphs.data(), int(glyphs.size()), &noText, 1,
                           cairo_text_cluster_flags_t(0));
}

// Whether user space is the device's, scaled and moved only: then the lanes are rows and
// columns of the page, and the font is upright or turned a quarter, which this cairo writes
// right (a font mirrored or turned otherwise it does not, and user space so is filled).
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
            while (last < end && last->direction == first->direction)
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
