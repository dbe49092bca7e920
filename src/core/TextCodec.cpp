/*
 * Converts between bytes and Unicode text for Windows code pages and for whole text files.
 * Code-page work goes through iconv. Each thread caches one conversion descriptor per direction
 * and is reached only through descriptor(). decodeWith and encodeWith loop over iconv, grow the
 * output, replace each unconvertible byte or code unit, and fall back to an ASCII-only conversion
 * when no converter opens. The 936 helpers skip iconv for pure-ASCII input, and unknown code page
 * numbers fall back to GB18030. File decoding picks the encoding from a byte-order mark, then from
 * UTF-8 validity, and file encoding writes the matching mark back before the body.
 */
#include "core/TextCodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace bw::codec {
namespace {

constexpr char16_t replacementChar = 0xFFFD;

// One conversion descriptor per direction and code page, per thread: iconv_open is costly and
// a descriptor carries shift state, so it cannot be shared between threads.
class IconvCache {
public:
    // Runs when the owning thread ends, because each cache is a thread_local, and closes every
    // descriptor that thread opened.
    ~IconvCache() {
        for (iconv_t cd : std::as_const(descriptors_))
            iconv_close(cd);
    }
    iconv_t get(const QByteArray& to, const QByteArray& from) {
        // The key joins target and source names, e.g. "UTF-16LE<CP1251", so each direction of each
        // code page gets its own descriptor.
        const QByteArray key = to + '<' + from;
        auto it = descriptors_.constFind(key);
        if (it != descriptors_.constEnd()) {
            // Needed because an earlier conversion on this descriptor may have stopped on an error
            // in the middle of a sequence.
            iconv(*it, nullptr, nullptr, nullptr, nullptr); // reset shift state
            return *it;
        }
        iconv_t cd = iconv_open(to.constData(), from.constData());
        // A failed open is returned but not cached, so the next call for the same pair tries
        // iconv_open again; callers compare the result against (iconv_t)-1.
        if (cd == reinterpret_cast<iconv_t>(-1))
            return cd;
        descriptors_.insert(key, cd);
        return cd;
    }

private:
    QHash<QByteArray, iconv_t> descriptors_;
};

iconv_t descriptor(const QByteArray& to, const QByteArray& from) {
    // thread_local gives every thread its own cache, created on that thread's first call.
    thread_local IconvCache cache;
    return cache.get(to, from);
}

// Decodes with iconv into UTF-16; an invalid or truncated sequence yields one U+FFFD per byte
// that could not be decoded, and decoding resumes after it.
QString decodeWith(const QByteArray& charset, QByteArrayView bytes) {
    QString result;
    if (bytes.isEmpty())
        return result;
    // The target is UTF-16LE, whose code units match QString's char16_t, so iconv writes straight
    // into the string's buffer.
    iconv_t cd = descriptor("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, mark the rest.
        result.reserve(bytes.size());
        // One output character per input byte: bytes below 0x80 stay as they are, and every other
        // byte becomes U+FFFD.
        for (char c : bytes)
            result.append(static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(replacementChar));
        return result;
    }
    // The size is in code units; if it runs short, the loop doubles the buffer, and the final
    // truncate trims the unused tail.
    result.resize(bytes.size() + 4); // UTF-16 never needs more code units than input bytes + pair
    // iconv's interface takes a non-const input pointer, which it only advances.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    qsizetype written = 0;
    while (inLeft > 0) {
        // Keeps room for at least a surrogate pair before each call; this doubling is also how an
        // E2BIG result gets more space.
        if (result.size() - written < 4)
            result.resize(result.size() * 2);
        char* out = reinterpret_cast<char*>(result.data() + written);
        size_t outLeft = (result.size() - written) * sizeof(char16_t);
        const size_t before = outLeft;
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // iconv counts output in bytes; dividing by two gives UTF-16 code units.
        written += (before - outLeft) / sizeof(char16_t);
        // Any result other than -1 means all remaining input was converted, so the loop ends.
        if (rc != static_cast<size_t>(-1))
            break;
        // E2BIG means the output is full; the next pass grows the buffer and resumes where iconv
        // stopped.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip one byte, emit a replacement, reset state.
        if (result.size() - written < 1)
            result.resize(result.size() * 2);
        // For a truncated sequence at the end (EINVAL), the loop repeats, so each remaining byte
        // gets its own replacement; with three bytes where only the middle one is rejected, the
        // result is the first character, U+FFFD, then the third byte decoded.
        result[written++] = QChar(replacementChar);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    result.truncate(written);
    return result;
}

// Empty text returns an empty array without opening a converter; otherwise each code unit the
// charset cannot take becomes one "?".
QByteArray encodeWith(const QByteArray& charset, QStringView text) {
    QByteArray result;
    if (text.isEmpty())
        return result;
    iconv_t cd = descriptor(charset, "UTF-16LE");
    // Without a converter, ASCII code units are kept and every other code unit becomes "?",
    // including each half of a surrogate pair.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        result.reserve(text.size());
        for (QChar c : text)
            result.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
        return result;
    }
    // The first guess is two bytes per code unit plus slack; the loop doubles the buffer when
    // fewer than 8 bytes remain.
    result.resize(text.size() * 2 + 8);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    // The length is in bytes, two per QChar, because iconv reads the UTF-16LE data as raw bytes.
    size_t inLeft = text.size() * sizeof(char16_t);
    qsizetype written = 0;
    while (inLeft > 0) {
        if (result.size() - written < 8)
            result.resize(result.size() * 2);
        char* out = result.data() + written;
        size_t outLeft = result.size() - written;
        const size_t before = outLeft;
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Output is counted in bytes directly here, unlike the decoder.
        written += before - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // A character the code page lacks, or a lone surrogate: one "?" for the code unit.
        result[written++] = '?';
        in += sizeof(char16_t);
        // std::min keeps the unsigned count from wrapping below zero.
        inLeft -= std::min(inLeft, sizeof(char16_t));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    result.truncate(written);
    return result;
}

// ASCII tests that let decode936 and encode936 skip iconv.
bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QByteArray iconvName(int codePage) {
    switch (codePage) {
    case 936:
        return "GB18030";
    case 932:
        return "CP932";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 874:
        return "CP874";
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        // Names for 1250 to 1258 are built from the number, e.g. 1251 gives "CP1251".
        return "CP" + QByteArray::number(codePage);
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 866:
        return "CP866";
    case 10000:
        return "MACINTOSH";
    case 65001:
        return "UTF-8";
    case 1361:
        return "JOHAB";
    case 10008: // Macintosh simplified Chinese
        return "GB18030";
    case 42: // symbol fonts: one character per byte
        return "ISO-8859-1";
    default:
        // An empty name makes decodeCodePage and encodeCodePage fall back to GB18030.
        return {};
    }
}

QString decode936(QByteArrayView bytes) {
    // ASCII is itself in code page 936; names and most script text are ASCII only, and iconv
    // costs far more per character than this check.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return decodeWith("GB18030", bytes);
}

QByteArray encode936(QStringView text) {
    // For ASCII-only text, toLatin1 yields the same one byte per character that GB18030 would.
    if (isAscii(text))
        return text.toLatin1();
    return encodeWith("GB18030", text);
}

QString decodeCodePage(int codePage, QByteArrayView bytes) {
    QByteArray name = iconvName(codePage);
    // An unknown code page has an empty name and is treated like 936.
    return decodeWith(name.isEmpty() ? QByteArray("GB18030") : name, bytes);
}

QByteArray encodeCodePage(int codePage, QStringView text) {
    QByteArray name = iconvName(codePage);
    return encodeWith(name.isEmpty() ? QByteArray("GB18030") : name, text);
}

// Strict check: it rejects stray continuation bytes, lead bytes beyond the four-byte forms,
// truncated sequences, overlong forms, code points above U+10FFFF and surrogates; empty input
// counts as valid.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        // The lead byte's high bits give the number of continuation bytes, and its low bits start
        // the code point.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Reached for a continuation byte without a lead, or for a lead of 0xF8 or above.
            return false;
        }
        // A sequence needs extra bytes after its lead, so fewer than extra + 1 remaining bytes
        // means it was cut off by the end.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // This is the smallest code point each length may encode; anything below it is overlong.
        // C3 A9 gives 0xE9, which is at least 0x80 and valid, while C0 80 gives 0 and is rejected.
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Utf8 and Gb18030 get an empty view, so encodeFile puts nothing before their body.
QByteArrayView byteOrderMark(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case FileEncoding::Utf16LeBom:
        return "\xFF\xFE";
    case FileEncoding::Utf16BeBom:
        return "\xFE\xFF";
    case FileEncoding::Utf8:
    case FileEncoding::Gb18030:
        break;
    }
    return {};
}

QString decodeFile(QByteArrayView bytes, FileEncoding* detected) {
    // Stays the default unless a mark or the UTF-8 test decides otherwise.
    FileEncoding encoding = FileEncoding::Gb18030;
    // No two of these marks share a first byte, so at most one can match.
    for (FileEncoding marked :
         {FileEncoding::Utf8Bom, FileEncoding::Utf16LeBom, FileEncoding::Utf16BeBom}) {
        if (bytes.startsWith(byteOrderMark(marked))) {
            encoding = marked;
            // The mark is cut off so it does not reach the decoded text.
            bytes = bytes.sliced(byteOrderMark(marked).size());
            break;
        }
    }
    // Only unmarked input is tested. Empty or ASCII-only input is valid UTF-8 and is reported as
    // Utf8, so GB18030 is chosen only for non-ASCII bytes that are not valid UTF-8.
    if (encoding == FileEncoding::Gb18030 && isValidUtf8(bytes))
        encoding = FileEncoding::Utf8;
    if (detected)
        *detected = encoding;
    switch (encoding) {
    case FileEncoding::Gb18030:
        return decode936(bytes);
    case FileEncoding::Utf16LeBom:
        // Stateless: the whole body is decoded in one call and no state carries over.
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes);
    case FileEncoding::Utf16BeBom:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes);
    case FileEncoding::Utf8:
    case FileEncoding::Utf8Bom:
        break;
    }
    // UTF-8 with and without a mark both end here.
    return QString::fromUtf8(bytes);
}

QByteArray encodeFileBody(QStringView text, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf8:
    case FileEncoding::Utf8Bom:
        return text.toUtf8();
    case FileEncoding::Gb18030:
        return encode936(text);
    case FileEncoding::Utf16LeBom:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless)(text);
    case FileEncoding::Utf16BeBom:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless)(text);
    }
    // Every enum value has a case, so control only gets here for a value outside the enum.
    Q_UNREACHABLE();
    return {};
}

QByteArray encodeFile(QStringView text, FileEncoding encoding) {
    // The mark comes first, then the body; Utf16LeBom, for example, gives the two-byte mark
    // followed by two bytes per code unit.
    return byteOrderMark(encoding).toByteArray() + encodeFileBody(text, encoding);
}

} // namespace bw::codec
