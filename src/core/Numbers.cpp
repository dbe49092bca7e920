/*
 * Parses integers and floating point numbers from user text and formats doubles. Integers may have
 * leading blanks, a sign, and hex written with "$" or "0x", and are range-checked while
 * accumulating. Floats drop blanks and take a comma as the decimal point, going through from_chars
 * for short ASCII text and through the C locale otherwise. The str* functions throw ConvertError
 * where the try* functions return none.
 */
#include "core/Numbers.h"

#include "core/Error.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace bw::numbers {
namespace {

std::optional<int64_t> parseInteger(const QString& text, int64_t minimum, int64_t maximum) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only leading spaces and tabs are skipped; a trailing blank fails later as a non-digit.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, or a sign or hex prefix with nothing after it, is not a number.
    if (i >= n)
        return std::nullopt;
    // Accumulate as a negative number so the minimum value fits.
    const int64_t limit = negative ? minimum : -maximum;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // Checked before multiplying. For int32, "2147483648": value is -214748364 and (limit + 8)
        // / 10 truncates to -214748363, so it fails. "2147483647" passes, since (limit + 7) / 10
        // is -214748364, and ends exactly at limit.
        if (value < (limit + digit) / base)
            return std::nullopt;
        value = value * base - digit;
        // Catches what the truncated division above lets through.
        if (value < limit)
            return std::nullopt;
    }
    // Negating cannot overflow: a positive value was kept at or above -maximum.
    return negative ? value : -value;
}

} // namespace

std::optional<int32_t> tryParseInt(const QString& text) {
    auto v = parseInteger(text, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max());
    if (!v)
        return std::nullopt;
    // The range was already enforced by parseInteger, so the narrowing cannot lose digits.
    return static_cast<int32_t>(*v);
}

std::optional<int64_t> tryParseInt64(const QString& text) {
    return parseInteger(text, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
}

QString invalidIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString invalidFloatMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

int32_t strToInt(const QString& text) {
    if (auto v = tryParseInt(text))
        return *v;
    throw ConvertError(invalidIntegerMessage(text));
}

int64_t strToInt64(const QString& text) {
    if (auto v = tryParseInt64(text))
        return *v;
    throw ConvertError(invalidIntegerMessage(text));
}

QString formatFloat(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Fixed notation within the 15 digits the value can carry, exponent beyond.
    if (magnitude >= 1e15 || magnitude < 1e-5) {
        // 14 decimals give the 15 significant digits, such as "1.50000000000000E-07".
        QString s = QString::number(value, 'E', 14);
        // Mantissa without trailing zeros, exponent without "+" and leading zeros: 1E20, 1.5E-7.
        const qsizetype e = s.indexOf(u'E');
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.'))
                mantissa.chop(1);
        }
        const bool negativeExponent = exponent.startsWith(u'-');
        // Drops the exponent's sign character, which 'E' formatting always writes.
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        return mantissa + u'E' + (negativeExponent ? QStringLiteral("-") : QString()) + exponent;
    }
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // 'g' switched to an exponent for a small value: spell it out instead.
        const int decimals = 15 - 1 - static_cast<int>(std::floor(std::log10(magnitude)));
        s = QString::number(value, 'f', std::min(decimals, 20));
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s;
}

std::optional<double> tryParseFloat(const QString& text) {
    QString t;
    t.reserve(text.size());
    // Plain ASCII numbers, what templates are full of, go through from_chars at once.
    char ascii[64];
    qsizetype length = 0;
    // The ASCII buffer is used only when the whole text fits in it.
    bool plain = text.size() < qsizetype(sizeof ascii);
    for (QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        const QChar d = c == u',' ? QChar(u'.') : c;
        t.append(d);
        // from_chars rejects a leading '+', so such text, like any non-ASCII text, goes to the
        // locale parser.
        if (plain && d.unicode() < 128 && !(length == 0 && d == u'+'))
            ascii[length++] = char(d.unicode());
        else
            plain = false;
    }
    if (t.isEmpty())
        return std::nullopt;
    if (plain) {
        double v = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + length, v);
        // Text that from_chars rejects or only partly consumes falls through to the locale parser.
        if (error == std::errc() && end == ascii + length)
            return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double strToFloat(const QString& text) {
    if (auto v = tryParseFloat(text))
        return *v;
    throw ConvertError(invalidFloatMessage(text));
}

int64_t roundHalfEven(double value) {
    // 2^63 is exact as a double; anything from there on (or below -2^63) has no int64.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    // For example, 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // default rounding mode: to nearest even
    // Values out of int64 range saturate to its bounds instead of overflowing the cast.
    if (rounded >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (rounded < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

double roundTo8Decimals(double value) {
    // Rounds at the eighth decimal with std::round, which takes halves away from zero.
    return std::round(value * 1e8) / 1e8;
}

} // namespace bw::numbers
