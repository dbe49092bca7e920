#include "platform/LayoutFont.h"

#include "platform/CairoFonts.h"
#include "platform/Fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <array>
#include <cairo.h>
#include <memory>
#include <vector>

namespace bw::platform {

// A face at the reference size, with the glyphs and advances measured so far.
struct LayoutFace {
    QRawFont raw;
    // Bold was asked for but the family has no bold face (Chinese faces, the fallback inside
    // Latin ones): the glyphs are emboldened when drawn, as the platform the templates come
    // from does; their advances, and so the layout, stay those of the face.
    bool emboldened = false;
    QHash<char32_t, std::pair<quint32, qreal>> glyphs; // glyph index and reference advance
    // The same for the characters below 128, looked up for nearly every character drawn: by
    // index, whether measured yet.
    std::array<std::pair<bool, std::pair<quint32, qreal>>, 128> ascii{};
    QHash<qint64, QRawFont> sized; // by pixel size × 64
    // The same font file for cairo, made on first use (null when it cannot be had).
    cairo_font_face_t* cairoFace = nullptr;
    bool cairoLooked = false;

    cairo_font_face_t* cairo() {
        if (!cairoLooked) {
            cairoFace = cairoFontFace(raw, emboldened);
            cairoLooked = true;
        }
        return cairoFace;
    }

    const QRawFont& atSize(qreal pixelSize) {
        const qint64 key = qRound64(pixelSize * 64);
        auto it = sized.find(key);
        if (it == sized.end()) {
            QRawFont font = raw;
            font.setPixelSize(pixelSize);
            it = sized.insert(key, font);
        }
        return *it;
    }
};

namespace {

using Face = LayoutFace;

// Advances are measured once per face and character at this size and scaled: with hinting off
// they grow exactly with the size.
constexpr qreal kReferenceSize = 1000;

// The faces a font of a requested family and style draws with: its own (or the fallback when
// the family is missing) and the fallback for characters it lacks.
struct FontFaces {
    std::shared_ptr<Face> primary, fallback;
    bool missing = false;
};

struct FontKey {
    QString family;
    int style;
    bool operator==(const FontKey&) const = default;
};

size_t qHash(const FontKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.style);
}

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<Face>> faces; // "family|style"
    // Fonts are made for every text drawn: their faces are found once per family and style.
    QHash<FontKey, FontFaces> fonts;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The raw face of an installed family (none when fontconfig would give another family).
std::shared_ptr<Face> loadFace(const QString& family, int styleBits) {
    Registry& r = registry();
    const QString key = family + u'|' + QString::number(styleBits & (lfBold | lfItalic));
    QMutexLocker lock(&r.mutex);
    if (auto it = r.faces.constFind(key); it != r.faces.constEnd())
        return *it;
    QFont font(family);
    font.setBold(styleBits & lfBold);
    font.setItalic(styleBits & lfItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(int(kReferenceSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    auto face = std::make_shared<Face>();
    face->raw = QRawFont::fromFont(font);
    if (!face->raw.isValid() || face->raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        face.reset();
    else {
        face->raw.setPixelSize(kReferenceSize);
        face->emboldened = (styleBits & lfBold) && face->raw.weight() < QFont::DemiBold;
    }
    r.faces.insert(key, face);
    return face;
}

const QString& cjkFamily() {
    static const QString family = substituteFamily(QStringLiteral("SimSun"));
    return family;
}

// Appends c in UTF-8 and returns the number of bytes appended.
int appendUtf8(QByteArray& out, char32_t c) {
    char bytes[4];
    int n = 0;
    if (c < 0x80) {
        bytes[n++] = char(c);
    } else if (c < 0x800) {
        bytes[n++] = char(0xC0 | (c >> 6));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // A lone surrogate has no UTF-8 form: it stands as the replacement character.
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        bytes[n++] = char(0xE0 | (c >> 12));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | (c >> 18));
        bytes[n++] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    }
    out.append(bytes, n);
    return n;
}

char32_t codePointAt(QStringView text, qsizetype i, int* units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

// The glyph and reference advance of a character in a face, measured on first use.
std::pair<quint32, qreal> glyphOf(Face& face, char32_t c) {
    if (c < face.ascii.size() && face.ascii[c].first)
        return face.ascii[c].second;
    if (auto it = face.glyphs.constFind(c); it != face.glyphs.constEnd())
        return *it;
    const QString text = QString::fromUcs4(&c, 1);
    const QList<quint32> indexes = face.raw.glyphIndexesForString(text);
    std::pair<quint32, qreal> entry{0, 0};
    if (!indexes.isEmpty()) {
        const QList<QPointF> advances = face.raw.advancesForGlyphIndexes(
            indexes, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        entry = {indexes.first(), advances.isEmpty() ? 0 : advances.first().x()};
    }
    if (c < face.ascii.size())
        face.ascii[c] = {true, entry};
    else
        face.glyphs.insert(c, entry);
    return entry;
}

} // namespace

LayoutFont::LayoutFont(const QString& family, int styleBits, qreal pixelSize)
    : pixelSize_(pixelSize), style_(styleBits) {
    const FontKey key{family, styleBits & (lfBold | lfItalic)};
    Registry& r = registry();
    {
        QMutexLocker lock(&r.mutex);
        if (auto it = r.fonts.constFind(key); it != r.fonts.constEnd()) {
            primaryFace_ = it->primary;
            fallbackFace_ = it->fallback;
            if (it->missing)
                missing_ = family;
            return;
        }
    }
    FontFaces faces;
    faces.primary = loadFace(substituteFamily(family), styleBits);
    faces.fallback = loadFace(cjkFamily(), styleBits);
    if (!faces.primary) {
        faces.missing = true;
        faces.primary = faces.fallback;
    }
    primaryFace_ = faces.primary;
    fallbackFace_ = faces.fallback;
    if (faces.missing)
        missing_ = family;
    QMutexLocker lock(&r.mutex);
    r.fonts.insert(key, std::move(faces));
}

LayoutFont LayoutFont::atSize(qreal pixelSize) const {
    LayoutFont copy = *this;
    copy.pixelSize_ = pixelSize;
    return copy;
}

qreal LayoutFont::ascent() const {
    return primaryFace_ ? primaryFace_->raw.ascent() * pixelSize_ / kReferenceSize : pixelSize_;
}

qreal LayoutFont::descent() const {
    return primaryFace_ ? primaryFace_->raw.descent() * pixelSize_ / kReferenceSize : 0;
}

LayoutFace* LayoutFont::faceOf(char32_t c, quint32* glyph, qreal* advance) const {
    Face* face = primaryFace_.get();
    if (face) {
        const auto [index, width] = glyphOf(*face, c);
        if (index != 0 || !fallbackFace_) {
            *glyph = index;
            *advance = width * pixelSize_ / kReferenceSize;
            return face;
        }
    }
    face = fallbackFace_.get();
    if (!face) {
        *glyph = 0;
        *advance = 0;
        return nullptr;
    }
    const auto [index, width] = glyphOf(*face, c);
    *glyph = index;
    *advance = width * pixelSize_ / kReferenceSize;
    return face;
}

void LayoutFont::advances(QStringView text, qreal* out) const {
    QMutexLocker lock(&registry().mutex);
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t c = codePointAt(text, i, &units);
        quint32 glyph = 0;
        faceOf(c, &glyph, &out[i]);
        if (units == 2)
            out[i + 1] = 0;
        i += units;
    }
}

qreal LayoutFont::width(QStringView text) const {
    QVarLengthArray<qreal, 256> widths(text.size());
    advances(text, widths.data());
    qreal total = 0;
    for (qreal w : widths)
        total += w;
    return total;
}

bool LayoutFont::sameAs(const LayoutFont& other) const {
    return primaryFace_ == other.primaryFace_ && fallbackFace_ == other.fallbackFace_ &&
           pixelSize_ == other.pixelSize_ && style_ == other.style_;
}

void LayoutFont::draw(QPainter& painter, QStringView text, const qreal* x, qreal y,
                      const QColor& color) const {
    GlyphBatch batch(*this, color);
    batch.add(text, x, y);
    batch.draw(painter);
}

GlyphBatch::GlyphBatch(const LayoutFont& font, const QColor& color) : font_(font), color_(color) {}

void GlyphBatch::add(QStringView text, const qreal* x, qreal y) {
    {
        QMutexLocker lock(&registry().mutex);
        const LayoutFace* primary = font_.primaryFace_.get();
        for (qsizetype i = 0; i < text.size();) {
            int units = 1;
            const char32_t c = codePointAt(text, i, &units);
            quint32 glyph = 0;
            qreal advance = 0;
            const LayoutFace* face = font_.faceOf(c, &glyph, &advance);
            if (face && c != u' ' && c != 0xA0) {
                if (face == primary) {
                    primaryGlyphs_.append(glyph);
                    primaryPositions_.append(QPointF(x[i], y));
                    primaryBytes_.append(appendUtf8(primaryText_, c));
                } else {
                    fallbackGlyphs_.append(glyph);
                    fallbackPositions_.append(QPointF(x[i], y));
                    fallbackBytes_.append(appendUtf8(fallbackText_, c));
                }
            }
            i += units;
        }
    }
    // Underline and strike-out span the whole text, as the platform draws them.
    const int style = font_.styleBits();
    if ((style & (lfUnderline | lfStrikeOut)) && !text.isEmpty() && font_.primaryFace_) {
        QVarLengthArray<qreal, 256> advance(text.size());
        font_.advances(text, advance.data());
        const qreal end = x[text.size() - 1] + advance[text.size() - 1];
        const qreal scale = font_.pixelSize() / kReferenceSize;
        const QRawFont& raw = font_.primaryFace_->raw;
        if (style & lfUnderline) {
            const qreal at = y + raw.underlinePosition() * scale;
            lines_ << Line{QPointF(x[0], at), QPointF(end, at)};
        }
        if (style & lfStrikeOut) {
            const qreal at = y - raw.xHeight() * scale / 2;
            lines_ << Line{QPointF(x[0], at), QPointF(end, at)};
        }
    }
}

namespace {

// Thickens the strokes of a drawn glyph run to the right by shift (a 24th of the size, at least
// a pixel: the strength font renderers embolden with) by drawing the glyphs again, shifted.
// (PDF files embolden through cairo's own outline emboldening instead.)
void emboldenRun(QPainter& painter, const QGlyphRun& run, qreal shift) {
    painter.drawGlyphRun(QPointF(shift, 0), run);
}

} // namespace

void GlyphBatch::draw(QPainter& painter) {
    if (isEmpty())
        return;
    QRawFont primary, fallback;
    qreal lineThickness = 1;
    bool embolden[2] = {false, false};
    {
        QMutexLocker lock(&registry().mutex);
        if (!primaryGlyphs_.isEmpty() || !lines_.isEmpty())
            primary = font_.primaryFace_->atSize(font_.pixelSize());
        if (!fallbackGlyphs_.isEmpty())
            fallback = font_.fallbackFace_->atSize(font_.pixelSize());
        if (primary.isValid())
            lineThickness = std::max<qreal>(1, primary.lineThickness());
        embolden[0] = font_.primaryFace_ && font_.primaryFace_->emboldened;
        embolden[1] = font_.fallbackFace_ && font_.fallbackFace_->emboldened;
    }
    // The pen changes only when it must and is put back by hand: each change of the painter's
    // state makes a PDF writer write its graphics state again.
    const QPen previousPen = painter.pen();
    const bool penChanged = previousPen.style() != Qt::SolidLine || previousPen.color() != color_;
    if (penChanged)
        painter.setPen(color_);
    for (int pass = 0; pass < 2; ++pass) {
        const QList<quint32>& glyphs = pass == 0 ? primaryGlyphs_ : fallbackGlyphs_;
        if (glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(pass == 0 ? primary : fallback);
        run.setGlyphIndexes(glyphs);
        run.setPositions(pass == 0 ? primaryPositions_ : fallbackPositions_);
        painter.drawGlyphRun(QPointF(0, 0), run);
        if (embolden[pass])
            emboldenRun(painter, run, std::max<qreal>(1, font_.pixelSize() / 24));
    }
    if (!lines_.isEmpty()) {
        QPen pen(color_, lineThickness);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (const Line& line : lines_)
            painter.drawLine(line.from, line.to);
    }
    if (penChanged || !lines_.isEmpty())
        painter.setPen(previousPen);
    clear();
}

void GlyphBatch::clear() {
    primaryGlyphs_.clear();
    fallbackGlyphs_.clear();
    primaryPositions_.clear();
    fallbackPositions_.clear();
    primaryText_.clear();
    fallbackText_.clear();
    primaryBytes_.clear();
    fallbackBytes_.clear();
    lines_.clear();
}

namespace {

// Fills the outlines of glyphs that have no cairo face (its file could not be found): the
// page still shows them, as pictures of text.
void fillGlyphOutlines(cairo_t* cr, const QRawFont& font, const QList<quint32>& glyphs,
                       const QList<QPointF>& positions) {
    cairo_new_path(cr);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPainterPath path = font.pathForGlyph(glyphs[i]).translated(positions[i]);
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            if (element.isMoveTo()) {
                cairo_move_to(cr, element.x, element.y);
            } else if (element.isLineTo()) {
                cairo_line_to(cr, element.x, element.y);
            } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(e + 1), end = path.elementAt(e + 2);
                cairo_curve_to(cr, element.x, element.y, c2.x, c2.y, end.x, end.y);
                e += 2;
            }
        }
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

} // namespace

void GlyphBatch::draw(cairo_t* cr) {
    if (isEmpty())
        return;
    QRawFont raw[2];
    cairo_font_face_t* faces[2] = {nullptr, nullptr};
    qreal lineThickness = 1;
    {
        QMutexLocker lock(&registry().mutex);
        if (!primaryGlyphs_.isEmpty() || !lines_.isEmpty()) {
            raw[0] = font_.primaryFace_->atSize(font_.pixelSize());
            faces[0] = font_.primaryFace_->cairo();
        }
        if (!fallbackGlyphs_.isEmpty()) {
            raw[1] = font_.fallbackFace_->atSize(font_.pixelSize());
            faces[1] = font_.fallbackFace_->cairo();
        }
        if (raw[0].isValid())
            lineThickness = std::max<qreal>(1, raw[0].lineThickness());
    }
    cairo_set_source_rgba(cr, color_.redF(), color_.greenF(), color_.blueF(), color_.alphaF());
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    for (int pass = 0; pass < 2; ++pass) {
        const QList<quint32>& indexes = pass == 0 ? primaryGlyphs_ : fallbackGlyphs_;
        if (indexes.isEmpty())
            continue;
        const QList<QPointF>& positions = pass == 0 ? primaryPositions_ : fallbackPositions_;
        if (!faces[pass]) {
            fillGlyphOutlines(cr, raw[pass], indexes, positions);
            continue;
        }
        const QByteArray& text = pass == 0 ? primaryText_ : fallbackText_;
        const QList<int>& bytes = pass == 0 ? primaryBytes_ : fallbackBytes_;
        glyphs.resize(size_t(indexes.size()));
        clusters.resize(size_t(indexes.size()));
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            glyphs[size_t(i)] = {indexes[i], positions[i].x(), positions[i].y()};
            clusters[size_t(i)] = {bytes[i], 1};
        }
        // Most batches use the font the one before used: cairo then looks nothing up.
        if (cairo_get_font_face(cr) != faces[pass]) {
            cairo_set_font_face(cr, faces[pass]);
            cairo_set_font_options(cr, cairoTextOptions());
        }
        cairo_matrix_t size;
        cairo_get_font_matrix(cr, &size);
        if (size.xx != font_.pixelSize() || size.yy != font_.pixelSize() || size.xy != 0 ||
            size.yx != 0)
            cairo_set_font_size(cr, font_.pixelSize());
        cairo_show_text_glyphs(cr, text.constData(), int(text.size()), glyphs.data(),
                               int(glyphs.size()), clusters.data(), int(clusters.size()),
                               cairo_text_cluster_flags_t(0));
    }
    if (!lines_.isEmpty()) {
        cairo_new_path(cr);
        for (const Line& line : lines_) {
            cairo_move_to(cr, line.from.x(), line.from.y());
            cairo_line_to(cr, line.to.x(), line.to.y());
        }
        cairo_set_line_width(cr, lineThickness);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke(cr);
    }
    clear();
}

} // namespace bw::platform
