#pragma once

#include "core/Numbers.h"
#include "core/PropertyRegistry.h"

#include <QStringList>

// The character-cell grid of dot-matrix reports: cells of bw1CharX × bw1CharY pixels, the
// printer text attributes a dot-matrix object carries, and the fixed monospaced cell font.
namespace bw::report {

class TbwkFont;

// TbwkDMPFontStyles: a set of these bits (0 ... 511).
enum TbwkDMPFontStyle : int {
    fsxBold = 1,
    fsxItalic = 2,
    fsxUnderline = 4,
    fsxSuperScript = 8,
    fsxSubScript = 16,
    fsxCondensed = 32,
    fsxWide = 64,
    fsx12cpi = 128,
    fsx15cpi = 256,
};
inline constexpr int kDMPFontStyleMask = 511;

// The element names of the set, in bit order.
const QStringList& DMPFontStyleNames();

// round(value ÷ cell) × cell (halves to even) and trunc(value ÷ cell) × cell.
double RoundToCells(double value, double cell);
double TruncToCells(double value, double cell);

// The cell font without telling anyone of the change: "Courier New" 12 points with bold,
// italic and underline from the style bits; the other bits change nothing that is drawn.
void ApplyCellFont(TbwkFont& font, int styles);

// Publishes "FontStyle" (TbwkDMPFontStyles) with the class's getter and setter.
template <class T, class G, class S>
ClassBuilder<T>& PublishDMPFontStyle(ClassBuilder<T>& b, G get, S set) {
    return b.set("FontStyle", "TbwkDMPFontStyles", DMPFontStyleNames(), get, set);
}

} // namespace bw::report
