/*
 * Renders a single view into a transparent image sized to its box plus a margin, and encodes
 * images as PNG bytes for embedding.
 */
#include "report/output/ExportPictures.h"

#include "platform/Canvas.h"
#include "report/views/TbwkView.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

namespace bw::report {

QImage ViewImage(const TbwkView& view, double scale, double margin) {
    // Size in image pixels is (extent + 2 × margin) × scale, rounded up, with a minimum of 1. A
    // view 100 wide with margin 3 at scale 2 gives 212.
    const int width = std::max(1, int(std::ceil((view.Width() + 2 * margin) * scale)));
    const int height = std::max(1, int(std::ceil((view.Height() + 2 * margin) * scale)));
    constexpr int kMaxSide = 16000;
    if (width > kMaxSide || height > kMaxSide)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Converts 96 × scale dots per inch to dots per metre: scale 2 gives 192 / 0.0254, about 7559.
    const int dotsPerMetre = int(std::lround(96 * scale / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The draw offset places the view's absolute corner margin units in from the image corner,
    // scaled, which leaves the widened ring around it.
    bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
    // Drawing only sets the view's run-time drawing state (its device box); the view itself
    // stays as it was.
    const_cast<TbwkView&>(view).Draw(canvas, scale, scale, (margin - view.AbsLeft()) * scale,
                                     (margin - view.AbsTop()) * scale);
    return image;
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace bw::report
