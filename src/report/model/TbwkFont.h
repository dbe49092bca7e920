#pragma once

#include "core/PropertyRegistry.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace bw::report {

// The font of a report object: name, height in pixels, colour, style set and character set, at
// a fixed 96 pixels per inch so sizes mean the same on every device. Every change calls
// OnChange, through which the owning object passes the change down to children that follow
// their parent's font.
class TbwkFont : public Persistent {
    BW_DECLARE_CLASS

public:
    enum StyleFlag : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    enum Pitch : int { fpDefault, fpVariable, fpFixed };

    TbwkFont() = default;

    const QString& Name() const { return name_; }
    void SetName(const QString& name);
    // Negative: the character height (without internal leading) in pixels, as the platform
    // stores point sizes; positive: the cell height.
    int Height() const { return height_; }
    void SetHeight(int height);
    // Points: -Height × 72 / PixelsPerInch, rounded.
    int Size() const;
    void SetSize(int points);
    int32_t Color() const { return color_; }
    void SetColor(int32_t color);
    int Style() const { return style_; }
    void SetStyle(int style);
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    int PitchValue() const { return pitch_; }
    void SetPitch(int pitch);
    int PixelsPerInch() const { return 96; }

    // Copies every attribute with one change notification.
    void Assign(const TbwkFont& other);
    bool operator==(const TbwkFont& other) const;

    std::function<void()> OnChange;

private:
    void changed();

    QString name_ = QStringLiteral("Arial");
    int height_ = -13;  // 10 points at 96 pixels per inch
    int32_t color_ = 0; // black
    int style_ = 0;
    int charset_ = 1; // the default character set
    int pitch_ = fpDefault;
};

} // namespace bw::report
