/*
 * Builds cairo font faces that draw with the same font file a QRawFont was loaded from, and the
 * unhinted text options to draw them with. cairoFontFace asks fontconfig for every installed file
 * of the raw font's family, opens each through FreeType, and keeps the first whose family name and
 * "head" and "OS/2" tables equal the raw font's. The process-wide registry, guarded by its mutex,
 * holds the single FreeType library and every face made, keyed by family, weight, style and
 * emboldening. Both hits and misses are stored, so each key searches fontconfig only once.
 */
#include "platform/CairoFonts.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace bw::platform {

namespace {

struct FaceKey {
    QString family;
    int weight;
    int style;
    bool emboldened;
    bool operator==(const FaceKey&) const = default;
};

size_t qHash(const FaceKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.weight, key.style, key.emboldened);
}

struct FaceRegistry {
    QMutex mutex;
    FT_Library library = nullptr;
    QHash<FaceKey, cairo_font_face_t*> faces;
};

FaceRegistry& faceRegistry() {
    static FaceRegistry r;
    return r;
}

// Calls FreeType twice: first with no buffer to learn the table's length, then to fill a buffer of
// that size. A missing table, a zero length or either call failing gives an empty array.
QByteArray sfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return {};
    QByteArray table(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0)
        return {};
    return table;
}

// The FreeType face of the installed file whose tables are those of font: files of the same
// family in several versions (two packages of one font) would place different glyphs.
FT_Face openMatchingFace(FT_Library library, const QRawFont& font) {
    const QByteArray head = font.fontTable("head");
    const QByteArray family = font.familyName().toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FT_Face found = nullptr;
    // Stops at the first file that matches; a null font set from fontconfig leaves the loop
    // unentered and the result null.
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // A font without an index keeps 0, the first face in its file.
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)
            continue;
        // An empty raw "head" table never matches, so a font whose tables cannot be read finds no
        // file.
        const bool same = face->family_name && family == face->family_name && !head.isEmpty() &&
                          sfntTable(face, TTAG_head) == head &&
                          sfntTable(face, TTAG_OS2) == font.fontTable("OS/2");
        if (same)
            found = face;
        else
            FT_Done_Face(face);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

const cairo_user_data_key_t kFaceKey = {};

} // namespace

cairo_font_face_t* cairoFontFace(const QRawFont& font, bool emboldened) {
    if (!font.isValid())
        return nullptr;
    const FaceKey key{font.familyName(), font.weight(), int(font.style()), emboldened};
    FaceRegistry& r = faceRegistry();
    QMutexLocker lock(&r.mutex);
    // A stored null is returned like any other entry, so a font with no matching file is not
    // searched for again.
    if (auto it = r.faces.constFind(key); it != r.faces.constEnd())
        return *it;
    // The library is made on first use under the lock; if that fails it stays null, this call
    // gives null and a later call tries again.
    if (!r.library && FT_Init_FreeType(&r.library) != 0)
        r.library = nullptr;
    cairo_font_face_t* result = nullptr;
    if (FT_Face face = r.library ? openMatchingFace(r.library, font) : nullptr) {
        // FT_LOAD_NO_HINTING keeps outlines unhinted, as cairoTextOptions asks for.
        result = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        // The FreeType face goes with the cairo face.
        cairo_font_face_set_user_data(result, &kFaceKey, face,
                                      [](void* data) { FT_Done_Face(FT_Face(data)); });
        if (emboldened)
            cairo_ft_font_face_set_synthesize(result, CAIRO_FT_SYNTHESIZE_BOLD);
        // A face that cairo reports as failed is destroyed, and null is stored under its key.
        if (cairo_font_face_status(result) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(result);
            result = nullptr;
        }
    }
    r.faces.insert(key, result);
    return result;
}

const cairo_font_options_t* cairoTextOptions() {
    // Made once, on first call, and never destroyed, so every caller shares one options object.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

} // namespace bw::platform
