/*
 * Maps a charset identifier to a code page and to a locale identifier, and converts text between
 * Unicode and that charset's bytes. Both converters go through CharsetToCodePage, so a charset it
 * does not list is handled with the system code page. CharsetToLocale lists fewer charsets, and
 * the rest fall back to the system locale.
 */
#include "report/persist/CodePages.h"

#include "core/TextCodec.h"

namespace bw::report {

// Charsets 1 and 255 give the same result as any unlisted charset.
int CharsetToCodePage(int charset) {
    switch (charset) {
    case 1: // DEFAULT_CHARSET: the system's ANSI code page
        return kSystemCodePage;
    case 77: // MAC_CHARSET: the system's Macintosh code page (simplified Chinese)
        return 10008;
    case 255: // OEM_CHARSET: the system's OEM code page, which is 936 on a Chinese system
        return kSystemCodePage;
    case 0:
        return 1252;
    case 2: // SYMBOL_CHARSET
        return 42;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return kSystemCodePage;
    }
}

// Charsets 0, 1, 2, 77 and 255 have no case here and get kSystemLocale.
int CharsetToLocale(int charset) {
    switch (charset) {
    case 128:
        return 1041;
    case 129:
        return 1042;
    case 130:
        return 2066;
    case 134:
        return 2052;
    case 136:
        return 3076;
    case 161:
        return 1032;
    case 162:
        return 1055;
    case 163:
        return 1066;
    case 177:
        return 1037;
    case 178:
        return 13313;
    case 186:
        return 1061;
    case 204:
        return 1049;
    case 222:
        return 1054;
    case 238:
        return 1029;
    default:
        return kSystemLocale;
    }
}

// The bytes are decoded with the code page the charset maps to.
QString CharsetToUnicode(int charset, QByteArrayView bytes) {
    return codec::decodeCodePage(CharsetToCodePage(charset), bytes);
}

// Encoding uses the same mapping, so a round trip through both functions uses one code page.
QByteArray UnicodeToCharset(int charset, QStringView text) {
    return codec::encodeCodePage(CharsetToCodePage(charset), text);
}

} // namespace bw::report
