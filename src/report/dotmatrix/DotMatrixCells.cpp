/*
 * Shared helpers for the cell grid: the element names of the style set, snapping a pixel value to
 * whole cells, and the fixed cell font set from style bits.
 */
#include "report/dotmatrix/DotMatrixCells.h"

#include "report/model/TbwkFont.h"

#include <cmath>
#include <utility>

namespace bw::report {

const QStringList& DMPFontStyleNames() {
    static const QStringList names{"fsxBold",        "fsxItalic",    "fsxUnderline",
                                   "fsxSuperScript", "fsxSubScript", "fsxCondensed",
                                   "fsxWide",        "fsx12cpi",     "fsx15cpi"};
    return names;
}

double RoundToCells(double value, double cell) {
    return std::nearbyint(value / cell) * cell; // the default rounding: halves to even
}

double TruncToCells(double value, double cell) {
    // Truncates toward zero: -1.5 cells becomes -1, and 2.7 becomes 2.
    return std::trunc(value / cell) * cell;
}

void ApplyCellFont(TbwkFont& font, int styles) {
    // OnChange is detached while the name, size and style change and is put back afterwards.
    std::function<void()> notify = std::exchange(font.OnChange, nullptr);
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(12);
    // The style is rebuilt from the bits alone, replacing any style set earlier.
    int style = 0;
    if (styles & fsxBold)
        style |= TbwkFont::fsBold;
    if (styles & fsxItalic)
        style |= TbwkFont::fsItalic;
    if (styles & fsxUnderline)
        style |= TbwkFont::fsUnderline;
    font.SetStyle(style);
    font.OnChange = std::move(notify);
}

} // namespace bw::report
