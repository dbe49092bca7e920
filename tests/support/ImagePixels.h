#pragma once

#include <QImage>

namespace bw::test {

// How many pixels of the image are exactly the colour.
inline int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace bw::test
