#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <memory>

class QPainter;
typedef struct _cairo cairo_t;

namespace bw::platform {

struct LayoutFace;

// Style bits of a layout font, as report fonts keep them.
enum LayoutFontStyle : int { lfBold = 1, lfItalic = 2, lfUnderline = 4, lfStrikeOut = 8 };

// A face for text layout: the pinned face of a report font name and style (through the one
// substitution table of Fonts.h) as raw glyph outlines at a pixel size, with hinting off, so
// that advances scale exactly with the size and screen, PDF and printer place the same glyphs
// at the same relative positions. Characters the face lacks (Chinese text in a Latin face)
// come from the pinned CJK face. A face that is not installed falls back to the CJK face
// entirely; missingFace() then names the family that was asked for.
class LayoutFont {
public:
    LayoutFont() = default;
    LayoutFont(const QString& family, int styleBits, qreal pixelSize);

    bool isValid() const { return primaryFace_ != nullptr; }
    // The family that could not be found (empty when the pinned face is there).
    const QString& missingFace() const { return missing_; }
    qreal pixelSize() const { return pixelSize_; }
    int styleBits() const { return style_; }
    // The same face at another size.
    LayoutFont atSize(qreal pixelSize) const;

    qreal ascent() const;
    qreal descent() const;
    // The advance of every UTF-16 unit of text: a surrogate pair's advance on its first unit,
    // 0 on its second.
    void advances(QStringView text, qreal* out) const;
    qreal width(QStringView text) const;

    // Draws text with its first unit's glyph at x[0] and so on, all on the baseline y, in color;
    // underline and strike-out follow the style bits.
    void draw(QPainter& painter, QStringView text, const qreal* x, qreal y,
              const QColor& color) const;

    // Whether both draw with the same faces, size and style.
    bool sameAs(const LayoutFont& other) const;

private:
    friend class GlyphBatch;

    // The face that draws c (the primary one when it has the character), its glyph and its
    // advance at this size; none when no face is installed at all.
    LayoutFace* faceOf(char32_t c, quint32* glyph, qreal* advance) const;

    // The faces keep their advances at a reference size (scaled here) and their raw fonts at
    // the sizes drawn so far, so a LayoutFont is cheap to make and to copy.
    std::shared_ptr<LayoutFace> primaryFace_, fallbackFace_;
    QString missing_;
    qreal pixelSize_ = 0;
    int style_ = 0;
};

// Text pieces of one font and colour gathered and drawn together, one glyph run per face: a
// PDF writer then writes one text object where it would write one for every line. Each glyph
// keeps the characters it stands for, so text copied from a PDF is the text drawn.
class GlyphBatch {
public:
    GlyphBatch(const LayoutFont& font, const QColor& color);

    const LayoutFont& font() const { return font_; }
    const QColor& color() const { return color_; }
    bool isEmpty() const {
        return primaryGlyphs_.isEmpty() && fallbackGlyphs_.isEmpty() && lines_.isEmpty();
    }

    // Adds text with its first unit's glyph at x[0] and so on, all on the baseline y.
    void add(QStringView text, const qreal* x, qreal y);
    // Draws what was added (underline and strike-out by the font's style) and empties the batch.
    void draw(QPainter& painter);
    // The same on a cairo surface, in its user space, with the characters of every glyph.
    void draw(cairo_t* cr);

private:
    void clear();

    LayoutFont font_;
    QColor color_;
    QList<quint32> primaryGlyphs_, fallbackGlyphs_;
    QList<QPointF> primaryPositions_, fallbackPositions_;
    // The characters of the glyphs in UTF-8, and how many bytes each glyph stands for.
    QByteArray primaryText_, fallbackText_;
    QList<int> primaryBytes_, fallbackBytes_;
    // Underline and strike-out lines: start, end, at heights below the baseline.
    struct Line {
        QPointF from, to;
    };
    QList<Line> lines_;
};

} // namespace bw::platform
