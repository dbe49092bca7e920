/*
 * Sizes the band caption strip and the gap between band sections for each grid type, and fits
 * positions and drag movements to grid steps. Each function stands alone and keeps no state.
 */
#include "designer/workspace/DesignerGrid.h"

#include "core/Numbers.h"

#include <cmath>

namespace bw::designer {

using namespace bw::numbers;

double BandCaptionHeight(TbwkGridType type, TbwkBandCaptions captions) {
    if (captions == TbwkBandCaptions::Hidden)
        return 0;
    switch (type) {
    case TbwkGridType::Centimetres:
        return 5 * bw01cm;
    case TbwkGridType::Inches:
        return 2 * bw01in;
    case TbwkGridType::Characters:
        return bw1CharY;
    default:
        // Pixels, Dialog and None take these fixed sizes.
        return 16;
    }
}

double SectionGap(TbwkGridType type) {
    switch (type) {
    case TbwkGridType::Centimetres:
        return bw1cm;
    case TbwkGridType::Inches:
        return 4 * bw01in;
    case TbwkGridType::Characters:
        return bw1CharY;
    default:
        return 40;
    }
}

double SnapToGrid(double value, double step, bool align) {
    // Rounds to the nearest step. For example, 13 on a step of 5 gives round(2.6) × 5 = 15.
    return align && step > 0 ? std::round(value / step) * step : value;
}

TbwkGridMove QuantiseToGrid(double dx, double dy, double gridX, double gridY, bool align) {
    if (!align || gridX <= 0 || gridY <= 0)
        return {dx, dy};
    if (std::fabs(dx) < gridX && std::fabs(dy) < gridY)
        return {};
    // A hair of slack so that a movement of exactly n steps is not read as n - 1 by rounding.
    const auto steps = [](double d, double grid) {
        // For example, dx = 25 on a grid of 10 gives trunc(2.5) = 2 steps, so 20. The remaining 5
        // is not lost: the last point advances by only 20.
        return std::trunc(d / grid + (d < 0 ? -1e-9 : 1e-9));
    };
    return {steps(dx, gridX) * gridX, steps(dy, gridY) * gridY};
}

} // namespace bw::designer
