#pragma once

#include <QRawFont>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace bw::platform {

// The cairo face of the very font file a raw font was loaded from (found through fontconfig and
// checked against the raw font's own tables), opened through FreeType, so glyph indexes and
// outlines are those the layout measured. emboldened makes cairo thicken the outlines (a face
// without a bold style drawn bold). Null when no installed file matches. Faces live as long as
// the program; the call is safe from any thread.
cairo_font_face_t* cairoFontFace(const QRawFont& font, bool emboldened);

// Options for text on a vector surface: no hinting, advances unrounded.
const cairo_font_options_t* cairoTextOptions();

} // namespace bw::platform
