#pragma once

#include <QColor>
#include <cstdint>

namespace bw::controls {

// Colour helpers of the flat controls. Colours are the system's 0x00BBGGRR values or system
// colours (0xFF0000nn); see platform/SystemColors.h.

// The colour with its HSL lightness (on the platform's 0–240 scale) moved by delta, clamped.
QColor withLightnessDelta(const QColor& color, int delta);

// Colours derived from a flat colour when UseAdvColors is on.
QColor advancedFocusedColor(const QColor& flat, int advColorFocused);
QColor advancedBorderColor(const QColor& flat, int advColorBorder);

} // namespace bw::controls
