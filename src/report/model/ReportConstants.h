#pragma once

#include "core/Numbers.h"

#include <cstdint>

// The report library's named constants, as scripts see them. The unit constants (bw01cm,
// bw1cm, bw01in, bw1in, bw1CharX, bw1CharY) and the length tolerance live in core/Numbers.h,
// because pages, the engine and the preview all convert with them.
namespace bw::report {

using bw::numbers::bw01cm;
using bw::numbers::bw01in;
using bw::numbers::bw1CharX;
using bw::numbers::bw1CharY;
using bw::numbers::bw1cm;
using bw::numbers::bw1in;

// The colour value meaning "no fill".
inline constexpr int32_t clTransparent = 0x1FFFFFFF;
// Colours 0xFF0000nn are the window system's colour nn.
inline constexpr int32_t clSystemColor = int32_t(0xFF000000);

} // namespace bw::report
