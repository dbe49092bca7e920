#pragma once

#include "platform/Canvas.h"
#include "platform/LayoutFont.h"

#include <QString>
#include <vector>

namespace bw::test {

// Draws text in black on the canvas, its baseline starting at (x, y) in device pixels, with
// the layout's own font and advances.
inline void drawCanvasText(bw::platform::Canvas& canvas, const QString& text, qreal x, qreal y,
                           const QString& family = QStringLiteral("DejaVu Sans"),
                           qreal pixelSize = 200) {
    const bw::platform::LayoutFont font(family, 0, pixelSize);
    std::vector<qreal> positions(size_t(text.size()));
    font.advances(text, positions.data());
    qreal at = x;
    for (qreal& position : positions) {
        const qreal advance = position;
        position = at;
        at += advance;
    }
    bw::platform::GlyphBatch batch(font, Qt::black);
    batch.add(text, positions.data(), y);
    canvas.drawGlyphs(batch);
}

} // namespace bw::test
