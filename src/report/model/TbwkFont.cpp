#include "report/model/TbwkFont.h"

#include <cmath>

namespace bw::report {

namespace {
// The platform's MulDiv: a × b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
    return int(std::lround(double(a) * b / c));
}
} // namespace

const ClassInfo& TbwkFont::staticClassInfo() {
    // The platform font's published order; none but Pitch has a declared default, so templates
    // always carry the charset, colour, height, name and style of a font they write.
    static const ClassInfo info =
        ClassBuilder<TbwkFont>("TFont", &Persistent::staticClassInfo())
            .creatable()
            .integer("Charset", &TbwkFont::Charset, &TbwkFont::SetCharset, "TFontCharset")
            .integer("Color", &TbwkFont::Color, &TbwkFont::SetColor, "TColor")
            .integer("Height", &TbwkFont::Height, &TbwkFont::SetHeight)
            .string("Name", &TbwkFont::Name, &TbwkFont::SetName, "TFontName")
            .enumeration("Pitch", "TFontPitch", {"fpDefault", "fpVariable", "fpFixed"},
                         &TbwkFont::PitchValue, &TbwkFont::SetPitch)
            .defaultValue(fpDefault)
            .integer("Size", &TbwkFont::Size, &TbwkFont::SetSize)
            .notStored()
            .set("Style", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
                 &TbwkFont::Style, &TbwkFont::SetStyle)
            .build();
    return info;
}

void TbwkFont::changed() {
    if (OnChange)
        OnChange();
}

void TbwkFont::SetName(const QString& name) {
    if (name.isEmpty() || name == name_) // the platform keeps the old face for an empty name
        return;
    name_ = name;
    changed();
}

void TbwkFont::SetHeight(int height) {
    if (height == height_)
        return;
    height_ = height;
    changed();
}

int TbwkFont::Size() const {
    return -mulDiv(height_, 72, PixelsPerInch());
}

void TbwkFont::SetSize(int points) {
    SetHeight(-mulDiv(points, PixelsPerInch(), 72));
}

void TbwkFont::SetColor(int32_t color) {
    if (color == color_)
        return;
    color_ = color;
    changed();
}

void TbwkFont::SetStyle(int style) {
    style &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (style == style_)
        return;
    style_ = style;
    changed();
}

void TbwkFont::SetCharset(int charset) {
    charset &= 0xFF; // a byte on the platform
    if (charset == charset_)
        return;
    charset_ = charset;
    changed();
}

void TbwkFont::SetPitch(int pitch) {
    if (pitch == pitch_)
        return;
    pitch_ = pitch;
    changed();
}

void TbwkFont::Assign(const TbwkFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    changed();
}

bool TbwkFont::operator==(const TbwkFont& other) const {
    return name_ == other.name_ && height_ == other.height_ && color_ == other.color_ &&
           style_ == other.style_ && charset_ == other.charset_ && pitch_ == other.pitch_;
}

} // namespace bw::report
