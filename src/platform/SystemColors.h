#pragma once

#include <QColor>
#include <cstdint>

namespace bw::platform {

// Colours as the system stores them: 0x00BBGGRR, or 0xFF0000nn for the window system's colour
// nn. The system colours have the platform's standard values, fixed here so that every machine
// draws the same.
enum SystemColorIndex : int {
    colorScrollBar = 0,
    colorBackground = 1,
    colorActiveCaption = 2,
    colorInactiveCaption = 3,
    colorMenu = 4,
    colorWindow = 5,
    colorWindowFrame = 6,
    colorMenuText = 7,
    colorWindowText = 8,
    colorCaptionText = 9,
    colorActiveBorder = 10,
    colorInactiveBorder = 11,
    colorAppWorkspace = 12,
    colorHighlight = 13,
    colorHighlightText = 14,
    colorBtnFace = 15,
    colorBtnShadow = 16,
    colorGrayText = 17,
    colorBtnText = 18,
    colorInactiveCaptionText = 19,
    colorBtnHighlight = 20,
    color3DDkShadow = 21,
    color3DLight = 22,
    colorInfoText = 23,
    colorInfoBk = 24,
    colorHotLight = 26,
    colorGradientActiveCaption = 27,
    colorGradientInactiveCaption = 28,
    colorMenuHighlight = 29,
    colorMenuBar = 30,
};

constexpr uint32_t systemColor(int index) {
    return 0xFF000000u | static_cast<uint32_t>(index);
}

// The RGB value of a colour value (system colours resolved).
QColor toQColor(uint32_t color);
// 0x00BBGGRR of an RGB colour.
uint32_t fromQColor(const QColor& color);

} // namespace bw::platform
