#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The code pages and locales of font character sets, for converting 8-bit text written in a
// font's character set.
namespace bw::report {

// The system's ANSI code page and locale: Chinese (PRC), code page 936.
inline constexpr int kSystemCodePage = 936;
inline constexpr int kSystemLocale = 2052;

// The Windows code page of a font character set: 1 (default) is the system code page, 77
// (Macintosh) the system's Macintosh code page, 255 (OEM) the system's OEM code page; the
// others their own code page (0 → 1252, 134 → 936, 204 → 1251, ...); unknown sets use the system
// code page.
int CharsetToCodePage(int charset);

// The locale identifier used for a character set (128 → 1041, 134 → 2052, 204 → 1049, ...);
// others use the system locale.
int CharsetToLocale(int charset);

QString CharsetToUnicode(int charset, QByteArrayView bytes);
QByteArray UnicodeToCharset(int charset, QStringView text);

} // namespace bw::report
