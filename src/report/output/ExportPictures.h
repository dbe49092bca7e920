#pragma once

#include <QByteArray>
#include <QImage>

namespace bw::report {

class TbwkView;

// A view drawn alone into an image of its box, widened by margin pixels on every side (for
// lines and frames drawn across the box's edges), at scale × 96 per inch on a transparent
// ground: what the spreadsheet and web exports embed for pictures, shapes and lines. The image
// is marked with the resolution it was drawn at, so readers show it at the view's size. A null
// image when it would be too large.
QImage ViewImage(const TbwkView& view, double scale, double margin = 0);

// The image as PNG bytes.
QByteArray PngBytes(const QImage& image);

} // namespace bw::report
