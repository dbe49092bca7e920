/*
 * Derives flat-control shades by moving HSL lightness on a 0–240 scale, converting from and back
 * to Qt's 0–255 scale around each change. withLightness() clamps the target, so a move past either
 * end stops at 0 or 240.
 */
#include "controls/FlatColors.h"

#include <algorithm>

namespace bw::controls {
namespace {

// Qt's HSL lightness runs 0–255, the platform's 0–240.
int toPlatformScale(int qtLightness) {
    return qtLightness * 240 / 255;
}
int toQtScale(int lightness) {
    return std::clamp(lightness, 0, 240) * 255 / 240;
}

QColor withLightness(const QColor& color, int lightness) {
    const QColor hsl = color.toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), toQtScale(lightness)).toRgb();
}

} // namespace

QColor withLightnessDelta(const QColor& color, int delta) {
    return withLightness(color, toPlatformScale(color.toHsl().lightness()) + delta);
}

QColor advancedFocusedColor(const QColor& flat, int advColorFocused) {
    // The default setting 10 raises lightness by 20. Negative settings count as 0, and the raise
    // never exceeds 100.
    const int raise = std::min(10 + std::max(advColorFocused, 0), 100);
    return withLightnessDelta(flat, raise);
}

QColor advancedBorderColor(const QColor& flat, int advColorBorder) {
    const int lightness = toPlatformScale(flat.toHsl().lightness());
    // Lowers lightness by advColorBorder minus 10, floored at 0. Lightness 200 with the default 50
    // becomes 160.
    return withLightness(flat, std::max(10 + lightness - advColorBorder, 0));
}

} // namespace bw::controls
