/*
 * Maps font names to pinned installed families in two ways from one table. substituteFamily looks
 * a name up directly, case-insensitively, for fonts built here. installFontSubstitutions registers
 * the same table with Qt, each name followed by the CJK face, so that Qt resolves names on its
 * own.
 */
#include "platform/Fonts.h"

#include <QStringList>

namespace bw::platform {
namespace {

// The one place that pins fonts. The CJK fallback follows every Latin face so Chinese text
// renders with the same face everywhere.
constexpr const char16_t* cjkFace = u"AR PL UMing CN";

struct Substitution {
    const char16_t* name;
    const char16_t* family;
};

constexpr Substitution substitutions[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Helvetica", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},
    {u"Tahoma", u"DejaVu Sans"},
    {u"Verdana", u"DejaVu Sans"},
    {u"宋体", cjkFace},
    {u"SimSun", cjkFace},
    {u"新宋体", cjkFace},
    {u"NSimSun", cjkFace},
    {u"黑体", cjkFace},
    {u"SimHei", cjkFace},
    {u"仿宋_GB2312", cjkFace},
    {u"楷体_GB2312", cjkFace},
};

} // namespace

QString substituteFamily(const QString& family) {
    for (const Substitution& s : substitutions) {
        if (family.compare(QString::fromUtf16(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(s.family);
    }
    return family;
}

void installFontSubstitutions() {
    for (const Substitution& s : substitutions)
        QFont::insertSubstitutions(QString::fromUtf16(s.name), QStringList()
                                                                   << QString::fromUtf16(s.family)
                                                                   << QString::fromUtf16(cjkFace));
    // Makes the CJK face the substitution for the pinned Latin families themselves, so Qt falls
    // back from them to it as well.
    for (const char16_t* latin :
         {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono", u"DejaVu Sans"})
        QFont::insertSubstitution(QString::fromUtf16(latin), QString::fromUtf16(cjkFace));
}

QFont fontFromHeight(const QString& family, int height) {
    QFont font(substituteFamily(family));
    // Height 0 keeps Qt's default size; a negative height is used by its magnitude, so -12 and 12
    // both give 12 pixels.
    if (height != 0)
        font.setPixelSize(height < 0 ? -height : height);
    return font;
}

} // namespace bw::platform
