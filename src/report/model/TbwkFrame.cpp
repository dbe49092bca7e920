/*
 * Registers the stored properties of a frame and of its four sides, and keeps the sides following
 * the frame's shared colour, style and width. Each frame-wide setter writes its value onto all
 * four lines, so a side differs from the frame only after that side's own property is set
 * afterwards. The sides' storedWhen tests compare each side against its frame, so only differing
 * sides reach a template. Assign copies the frame's fields directly and then each side, so sides
 * keep their own values.
 */
#include "report/model/TbwkFrame.h"

#include "core/Numbers.h"

namespace bw::report {

namespace {
// Indexed like TbwkFrameStyle, from fsSolid at 0 to fsSquare at 7; the frame and its sides publish
// the same names.
const QStringList frameStyles{"fsSolid",      "fsDash",   "fsDot",    "fsDashDot",
                              "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"};
} // namespace

const ClassInfo& TbwkFrameLine::staticClassInfo() {
    using L = TbwkFrameLine;
    // A side without a frame stores every property; Width is compared with sameLength rather than
    // exact equality.
    static const ClassInfo info =
        ClassBuilder<L>("TbwkFrameLine", &Persistent::staticClassInfo())
            .integer("Color", &L::Color, &L::Color, "TColor")
            .storedWhen([](const L& l) { return !l.Frame() || l.Color != l.Frame()->Color(); })
            .enumeration("Style", "TbwkFrameStyle", frameStyles, &L::Style, &L::Style)
            .storedWhen([](const L& l) { return !l.Frame() || l.Style != l.Frame()->Style(); })
            .floating("Width", &L::Width, &L::Width)
            .storedWhen([](const L& l) {
                return !l.Frame() || !bw::numbers::sameLength(l.Width, l.Frame()->Width());
            })
            .build();
    return info;
}

// Copies the three values only; frame_ is left as it was, so a copied side is still compared
// against its own frame.
void TbwkFrameLine::Assign(const TbwkFrameLine& other) {
    Color = other.Color;
    Style = other.Style;
    Width = other.Width;
}

const ClassInfo& TbwkFrame::staticClassInfo() {
    using F = TbwkFrame;
    static const ClassInfo info =
        ClassBuilder<F>("TbwkFrame", &Persistent::staticClassInfo())
            .creatable()
            .integer("Color", &F::Color, &F::SetColor, "TColor")
            .defaultValue(0)
            .boolean("DropShadow", &F::DropShadow, &F::DropShadow)
            .defaultValue(0)
            .integer("ShadowColor", &F::ShadowColor, &F::ShadowColor, "TColor")
            .defaultValue(0)
            .floating("ShadowWidth", &F::ShadowWidth, &F::ShadowWidth)
            .storedWhen([](const F& f) { return !bw::numbers::sameLength(f.ShadowWidth, 4); })
            .enumeration("Style", "TbwkFrameStyle", frameStyles, &F::Style, &F::SetStyle)
            .defaultValue(fsSolid)
            .set("Typ", "TbwkFrameTyp", {"ftLeft", "ftRight", "ftTop", "ftBottom"}, &F::Typ,
                 &F::Typ)
            .defaultValue(0)
            .floating("Width", &F::Width, &F::SetWidth)
            .storedWhen([](const F& f) { return !bw::numbers::sameLength(f.Width(), 1); })
            .subObject(
                "LeftLine", [](const F& f) -> const TbwkFrameLine& { return f.LeftLine(); },
                &TbwkFrameLine::staticClassInfo())
            .subObject(
                "TopLine", [](const F& f) -> const TbwkFrameLine& { return f.TopLine(); },
                &TbwkFrameLine::staticClassInfo())
            .subObject(
                "RightLine", [](const F& f) -> const TbwkFrameLine& { return f.RightLine(); },
                &TbwkFrameLine::staticClassInfo())
            .subObject(
                "BottomLine", [](const F& f) -> const TbwkFrameLine& { return f.BottomLine(); },
                &TbwkFrameLine::staticClassInfo())
            .build();
    return info;
}

TbwkFrame::TbwkFrame() = default;

void TbwkFrame::SetColor(int color) {
    color_ = color;
    for (TbwkFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->Color = color;
}

void TbwkFrame::SetStyle(TbwkFrameStyle style) {
    // The range is checked before anything changes, so a rejected style leaves the frame and all
    // sides untouched.
    if (style < fsSolid || style > fsSquare)
        throw Exception(invalidPropertyValueMessage());
    style_ = style;
    for (TbwkFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->Style = style;
}

void TbwkFrame::SetWidth(double width) {
    width_ = width;
    for (TbwkFrameLine* line : {&left_, &top_, &right_, &bottom_})
        line->Width = width;
}

// Writes color_, style_ and width_ directly instead of through the setters, which would overwrite
// every side; the four sides then take the other frame's per-side values.
void TbwkFrame::Assign(const TbwkFrame& other) {
    color_ = other.color_;
    style_ = other.style_;
    width_ = other.width_;
    DropShadow = other.DropShadow;
    ShadowColor = other.ShadowColor;
    ShadowWidth = other.ShadowWidth;
    Typ = other.Typ;
    left_.Assign(other.left_);
    top_.Assign(other.top_);
    right_.Assign(other.right_);
    bottom_.Assign(other.bottom_);
}

} // namespace bw::report
