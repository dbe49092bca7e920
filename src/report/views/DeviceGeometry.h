#pragma once

#include "platform/Canvas.h"
#include "report/model/TbwkFrame.h"

#include <QColor>

// What every view's drawing converts: positions to device pixels, colour values to colours,
// frame styles to pen styles.
namespace bw::report {

// A length or position in device pixels: rounded to the nearest integer, halves to even, and
// kept within a range no canvas can exceed (a huge or broken value draws off the canvas
// instead of overflowing).
int ToDevicePixel(double value);

// A report colour value (0x00BBGGRR, or 0xFF0000nn for a system colour) as a colour.
QColor ReportColor(int color);

// The pen style that draws a frame style as one pen (dashed styles; everything else solid).
bw::platform::PenStyle FramePenStyle(TbwkFrameStyle style);

} // namespace bw::report
