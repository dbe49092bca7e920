#pragma once

#include <optional>

namespace bw::report {

// Paper sizes by the printer's paper codes (1 Letter, 9 A4, ...), in millimetres, portrait.
struct PaperSize {
    double width;
    double height;
};

inline constexpr int kCustomPaperSize = 256;

// The size of a paper code of the table; nothing for codes it lacks (and for 256, custom).
std::optional<PaperSize> PaperSizeOf(int code);

} // namespace bw::report
