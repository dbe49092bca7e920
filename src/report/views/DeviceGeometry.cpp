/*
 * Implements the conversions every view's drawing uses: report lengths to device pixels, colour
 * values to colours and frame styles to pen styles.
 */
#include "report/views/DeviceGeometry.h"

#include "core/Numbers.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace bw::report {

int ToDevicePixel(double value) {
    constexpr double kLimit = 1e8;
    // NaN and infinities give 0; finite values are clamped to ±1e8 before rounding so the int
    // conversion cannot overflow. For example, 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(value))
        return 0;
    return int(bw::numbers::roundHalfEven(std::clamp(value, -kLimit, kLimit)));
}

QColor ReportColor(int color) {
    return bw::platform::toQColor(uint32_t(color));
}

bw::platform::PenStyle FramePenStyle(TbwkFrameStyle style) {
    using bw::platform::PenStyle;
    switch (style) {
    case fsDash:
        return PenStyle::Dash;
    case fsDot:
    case fsAltDot:
        return PenStyle::Dot;
    case fsDashDot:
        return PenStyle::DashDot;
    case fsDashDotDot:
        return PenStyle::DashDotDot;
    default:
        return PenStyle::Solid;
    }
}

} // namespace bw::report
