// Numbers of the built-in functions: Format's printf-like specifiers and FormatFloat's
// pattern language. Digits come from 15 significant digits (the precision floats are shown
// with everywhere) and are rounded half away from zero in decimal, so 0.125 shows as 0.13 and
// 1.005 as 1.01, as people reading the decimal text expect.

#include "script/builtins/TktFormatting.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"

#include <cmath>
#include <cstdio>

namespace bw::script::builtins {
namespace {

// value = 0.d1d2d3... * 10^exponent; no digits for zero.
struct Decimal {
    // Significant digits as ASCII characters with no trailing zeros, so "12345" with exponent 4
    // stands for 1234.5.
    QByteArray digits;
    int exponent = 0;
    bool negative = false;
};

// Prints |value| with "%.*e" to get precision significant digits, then turns the mantissa into
// digits and the exponent into one that fits the 0.d1d2... form. For example, 1234.5 prints as
// "1.23450000000000e+03", which gives the digits "12345" and the exponent 3 + 1 = 4. Limiting the
// output to 15 digits removes binary noise: 0.1 + 0.2 prints as "3.00000000000000e-01", which
// leaves just "3" with exponent 0.
Decimal toDecimal(double value, int precision = 15) {
    Decimal d;
    // A negative zero is not marked negative, so it never shows a minus sign.
    d.negative = std::signbit(value) && value != 0;
    if (value == 0)
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    const QByteArray text(buffer);
    const qsizetype e = text.indexOf('e');
    // left(e) is the mantissa "d.ddd"; removing the point leaves only the digits.
    d.digits = text.left(e).replace(".", "");
    d.exponent = text.mid(e + 1).toInt() + 1;
    // Stripping trailing zeros keeps the invariant that the last digit is nonzero, which roundTo
    // and the callers depend on.
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Keeps the first keep digits, rounding half away from zero.
void roundTo(Decimal& d, int keep) {
    // keep counts significant digits from the first one. If keep reaches or passes the digits
    // already held, nothing changes.
    if (keep >= d.digits.size())
        return;
    // A negative keep means the value lies entirely below the kept position, so it rounds to zero,
    // which is represented as no digits.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Only the first dropped digit decides the rounding, because the 15-digit text is already the
    // decimal value. With keep 0, a leading '5' or more still rounds up: 0.6 has digits "6" and
    // exponent 0, and it becomes "1" with exponent 1.
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        // The carry turns trailing 9s into 0s. For "9995" kept to 3, "999" becomes "000", then a
        // leading '1' is added and the exponent goes up, so 0.9995 becomes 1.
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            ++d.exponent;
        } else {
            d.digits[i] = char(d.digits[i] + 1);
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
}

// The integer and fraction digits of |value| rounded to decimals places ("" for a zero
// integer part).
struct Fixed {
    QByteArray integer;
    QByteArray fraction;
    bool negative = false;
    // True when every digit is '0', including empty strings. That happens when rounding removed
    // all digits.
    bool isZero() const {
        return integer.count('0') == integer.size() && fraction.count('0') == fraction.size();
    }
};

// Rounds to exponent + decimals significant digits, which is the last decimal place, then reads
// digits off by position, using '0' where the position has no digit. For 1.005 with 2 decimals:
// the digits are "1005" with exponent 1, keep is 3, the dropped '5' rounds up to "101", giving
// integer "1" and fraction "01". For 0.05 with 1 decimal: keep is 0, which rounds up to "1" with
// exponent 0, giving integer "" and fraction "1".
Fixed toFixed(double value, int decimals) {
    Decimal d = toDecimal(value);
    roundTo(d, d.exponent + decimals);
    Fixed f;
    // The sign survives only if digits survived, so -0.001 rounded to 2 decimals has no minus.
    f.negative = d.negative && !d.digits.isEmpty();
    for (int i = 0; i < d.exponent; ++i)
        f.integer += i < d.digits.size() ? d.digits[i] : '0';
    for (int i = 0; i < decimals; ++i) {
        const int at = d.exponent + i;
        // Positions before the first digit (at < 0) are leading fraction zeros. For 0.004 with 4
        // decimals, the exponent is -2, so the fraction is "0040".
        f.fraction += at >= 0 && at < d.digits.size() ? d.digits[at] : '0';
    }
    return f;
}

// Puts the separator before each digit that has a nonzero multiple of 3 digits left to its right,
// so "1234567" becomes "1,234,567". Three digits or fewer come back unchanged.
QByteArray grouped(const QByteArray& digits, char separator) {
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// "1.23450000000000E+003": one digit, precision - 1 decimals, a signed exponent of at least
// expDigits digits.
QByteArray scientific(double value, int precision, int expDigits, bool plusSign = true) {
    // The exponent printed is d.exponent - 1, because Decimal's mantissa is 0.d1... while this
    // form puts one digit before the point. For 1234.5 with precision 15 and 3 exponent digits the
    // result is "1.23450000000000E+003". Zero, or a value that rounds to no digits, gives
    // "0.000...E+000".
    Decimal d = toDecimal(value);
    precision = std::clamp(precision, 1, 18);
    roundTo(d, precision);
    QByteArray mantissa = d.digits.isEmpty() ? QByteArray("0") : d.digits;
    // Pads with zeros so there are always exactly precision mantissa digits.
    mantissa = mantissa.leftJustified(precision, '0');
    QByteArray out = mantissa.left(1);
    if (precision > 1)
        out += '.' + mantissa.mid(1);
    const int exponent = d.digits.isEmpty() ? 0 : d.exponent - 1;
    out += 'E';
    out += exponent < 0 ? "-" : (plusSign ? "+" : "");
    out += QByteArray::number(std::abs(exponent)).rightJustified(expDigits, '0');
    return (d.negative && !d.digits.isEmpty() ? "-" : "") + out;
}

// General format, as numbers::formatFloat writes floats with 15 digits: fixed notation from
// 0.00001 up to what the precision's digits can carry, scientific beyond ("1.23E5", "1E-7": no
// plus sign, no leading zeros in the exponent); no trailing zeros.
QByteArray general(double value, int precision) {
    // Precisions of 15 or more, or of 0 or less, and NaN or infinity, all take the shared 15-digit
    // writer, so only the shorter precisions are rounded here.
    if (precision >= 15 || precision <= 0 || !std::isfinite(value))
        return numbers::formatFloat(value).toLatin1();
    Decimal d = toDecimal(value);
    roundTo(d, precision);
    if (d.digits.isEmpty())
        return "0";
    QByteArray out;
    // Switches to scientific when the integer part needs more digits than precision, or when the
    // value is below 0.0001. For example, 123456 at precision 4 rounds to "1235" with exponent 6
    // and prints "1.235E5". 0.000001 has exponent -5 and prints "1E-6". 0.00001234 has exponent -4
    // and stays "0.00001234".
    if (d.exponent > precision || d.exponent < -4) {
        out = d.digits.left(1);
        if (d.digits.size() > 1)
            out += '.' + d.digits.mid(1);
        const int e = d.exponent - 1;
        out += QByteArray("E") + (e < 0 ? "-" : "") + QByteArray::number(std::abs(e));
    } else if (d.exponent <= 0) {
        out = "0." + QByteArray(-d.exponent, '0') + d.digits;
    } else {
        // Integer digits dropped by rounding come back as zeros: 1200 at precision 4 holds "12"
        // with exponent 4 and prints "1200".
        out = d.digits.left(d.exponent).leftJustified(d.exponent, '0');
        if (d.digits.size() > d.exponent)
            out += '.' + d.digits.mid(d.exponent);
    }
    return d.negative ? "-" + out : out;
}

// The format text is decoded from code page 936 so that the message shows it as the script wrote
// it.
[[noreturn]] void formatError(const QByteArray& fmt) {
    throw ConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument")
                           .arg(codec::decode936(fmt)));
}

[[noreturn]] void noArgument(const QByteArray& fmt) {
    throw ConvertError(QStringLiteral("No argument for format '%1'").arg(codec::decode936(fmt)));
}

// One argument of Format as the original passes it: integers, floats, text, Boolean; Null and
// Empty as the integer 0.
struct FormatArg {
    // No specifier accepts Bool, so Bool also stands for any argument that fits nothing. Empty and
    // Null stay Int with i = 0.
    enum Kind { Int, Float, Text, Bool } kind = Int;
    int64_t i = 0;
    double f = 0;
    QByteArray text;
};

// Maps one script value to the kind that the specifiers check for. Integer-like kinds fall to the
// default branch through isInteger().
FormatArg toFormatArg(const ScriptValue& v) {
    FormatArg a;
    if (v.isArray()) {
        a.kind = FormatArg::Bool; // an array fits no specifier
        return a;
    }
    switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
        return a;
    case ValueKind::Single:
    case ValueKind::Double:
    case ValueKind::Currency:
    case ValueKind::Date:
        a.kind = FormatArg::Float;
        a.f = v.toDouble();
        return a;
    case ValueKind::String:
    case ValueKind::OleStr:
        // Text is passed whole: the old 255-byte cut lost data.
        a.kind = FormatArg::Text;
        a.text = v.toByteString();
        return a;
    case ValueKind::Boolean:
        a.kind = FormatArg::Bool;
        a.i = v.toBool() ? 1 : 0;
        return a;
    default:
        if (v.isInteger()) {
            a.i = v.toInt64();
            return a;
        }
        a.kind = FormatArg::Bool; // objects, errors: nothing fits them
        return a;
    }
}

// A width of -1 (none given) or one not larger than the text leaves the text unchanged. Otherwise
// spaces pad the right side when left is set, and the left side when it is not.
QByteArray padded(const QByteArray& text, int width, bool left) {
    if (width <= text.size())
        return text;
    return left ? text.leftJustified(width, ' ') : text.rightJustified(width, ' ');
}

} // namespace

// Walks fmt byte by byte and copies text outside specifiers. Each specifier has the form
// "%[index:][-][width][.precision]type", and it consumes arguments from list in order, starting at
// next. An array argument must be one-dimensional, and its elements are taken from the low bound
// to the high bound. When args reports isEmpty, the list stays empty, so any specifier throws
// noArgument.
QByteArray format(const QByteArray& fmt, const ScriptValue& args) {
    QList<FormatArg> list;
    if (args.isArray()) {
        if (args.dimensionCount() != 1)
            formatError(fmt);
        const ArrayBound b = args.bound(1);
        for (int i = b.low; i <= b.high; ++i)
            list.append(toFormatArg(args.element({i})));
    } else if (!args.isEmpty()) {
        list.append(toFormatArg(args));
    }

    const TktLocale& l = fixedLocale();
    // The separators are cast to single bytes because the output is a byte string. The fixed
    // locale uses '.' and ','.
    const char decimal = char(l.decimalSeparator.unicode());
    const char thousands = char(l.thousandSeparator.unicode());
    QByteArray out;
    // Index of the argument the next specifier takes. An "n:" index resets it, and later
    // specifiers carry on from there.
    int next = 0;
    qsizetype i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // A '%' at the very end of fmt is an error, and "%%" writes a single '%'.
        if (i >= fmt.size())
            formatError(fmt);
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Reads a number into value and returns false when there is none. "*" takes the next
        // argument instead, which must be an integer, and clamps it to plus or minus 1000000.
        // Literal digits stop growing at 1000000, so a very long run of digits cannot overflow.
        auto readNumber = [&](int& value) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= list.size())
                    noArgument(fmt);
                const FormatArg& a = list[next++];
                if (a.kind != FormatArg::Int)
                    formatError(fmt);
                value = int(std::clamp<int64_t>(a.i, -1000000, 1000000));
                return true;
            }
            if (i >= fmt.size() || !std::isdigit(uchar(fmt[i])))
                return false;
            int64_t n = 0;
            while (i < fmt.size() && std::isdigit(uchar(fmt[i]))) {
                n = std::min<int64_t>(n * 10 + (fmt[i] - '0'), 1000000);
                ++i;
            }
            value = int(n);
            return true;
        };
        int width = -1, precision = -1, number = -1;
        bool left = false;
        // The first number is an argument index only when ':' follows it. In "%1:s" the specifier
        // takes the second argument, while in "%5d" the 5 is the width. The '-' flag is read only
        // when that first number was an index or was absent.
        if (readNumber(number) && i < fmt.size() && fmt[i] == ':') {
            ++i;
            next = number;
        } else {
            width = number;
            number = -1;
        }
        if (width < 0) {
            if (i < fmt.size() && fmt[i] == '-') {
                left = true;
                ++i;
            }
            readNumber(width);
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A '.' with no number after it means precision 0. For %s that yields an empty string.
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= fmt.size())
            formatError(fmt);
        // The type letter is case-insensitive, so "%D" works like "%d".
        const char type = char(std::tolower(uchar(fmt[i++])));
        if (next >= list.size())
            noArgument(fmt);
        const FormatArg& a = list[next++];
        // Widths past what any text needs would only allocate; the original had no use for
        // them either.
        width = std::min(width, 100000);
        QByteArray text;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (a.kind != FormatArg::Int)
                formatError(fmt);
            int64_t v = a.i;
            bool negative = false;
            if (type == 'x') {
                // Negative values in the 32-bit range are shown as their 32-bit two's complement,
                // so -1 gives "FFFFFFFF" and, for %u, "4294967295". Values below that range use 64
                // bits.
                text = QByteArray::number(
                           qulonglong(v >= INT32_MIN && v < 0 ? uint32_t(v) : uint64_t(v)), 16)
                           .toUpper();
            } else if (type == 'u') {
                text = QByteArray::number(
                    qulonglong(v >= INT32_MIN && v < 0 ? uint32_t(v) : uint64_t(v)));
            } else {
                negative = v < 0;
                // 0 - uint64_t(v) gives the magnitude even for INT64_MIN, which has no positive
                // int64 counterpart.
                text = QByteArray::number(qulonglong(negative ? 0 - uint64_t(v) : uint64_t(v)));
            }
            // The precision zero-pads the digits, up to 1000 of them, before the sign is added, so
            // "%.5d" of -42 gives "-00042".
            if (precision > text.size())
                text = text.rightJustified(std::min(precision, 1000), '0');
            if (negative)
                text.prepend('-');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (a.kind != FormatArg::Float)
                formatError(fmt);
            const double v = a.f;
            if (!std::isfinite(v)) {
                text = std::isnan(v) ? "NAN" : (v > 0 ? "INF" : "-INF");
                break;
            }
            if (type == 'e') {
                // %e defaults to 15 significant digits and always writes at least 3 exponent
                // digits with a sign.
                text = scientific(v, precision < 0 ? 15 : precision, 3);
            } else if (type == 'g') {
                text = general(v, precision < 0 ? 15 : precision);
            } else {
                // %f and %n default to 2 decimals, and %m to the locale's currency decimals. Every
                // precision is capped at 18.
                const int decimals = std::min(
                    precision < 0 ? (type == 'm' ? l.currencyDecimals : 2) : precision, 18);
                const Fixed f = toFixed(v, decimals);
                QByteArray digits = f.integer.isEmpty() ? QByteArray("0") : f.integer;
                // %n and %m group thousands, while %f does not. For example, "%m" with -1234.5
                // gives "1,234.50", then "-1,234.50", and finally has the currency string in code
                // page 936 put in front.
                if (type != 'f')
                    digits = grouped(digits, thousands);
                text = digits;
                if (decimals > 0)
                    text += decimal + f.fraction;
                // A value that rounds to all zeros gets no minus sign, so "%f" of -0.001 gives
                // "0.00".
                if (f.negative && !f.isZero())
                    text.prepend('-');
                if (type == 'm')
                    text.prepend(codec::encode936(l.currencyString));
            }
            break;
        }
        case 'p':
            if (a.kind != FormatArg::Int)
                formatError(fmt);
            // %p shows the low 32 bits as eight uppercase hex digits.
            text =
                QByteArray::number(qulonglong(uint32_t(a.i)), 16).toUpper().rightJustified(8, '0');
            break;
        case 's':
            if (a.kind != FormatArg::Text)
                formatError(fmt);
            // For %s, the precision cuts the text to that many bytes.
            text = precision >= 0 ? a.text.left(precision) : a.text;
            break;
        default:
            formatError(fmt);
        }
        out += padded(text, width, left);
        // Once the output grows past 512 MiB, formatting stops with an error, checked after each
        // specifier.
        if (out.size() > 512 * 1024 * 1024)
            throw ConvertError(QStringLiteral("String too long"));
    }
    return out;
}

namespace {

// One section of a FormatFloat pattern, read once.
struct Pattern {
    // The section's own text, walked again by applyPattern to place digits and literals.
    QString text;
    int integerPlaces = 0; // '0' and '#' before the decimal point
    // Counts every integer placeholder from the first '0' onwards, so "#0#" gives 2. This is the
    // smallest number of integer digits shown.
    int integerZeros = 0;  // '0' before the decimal point
    // Position of the last '0' in the fraction, so "0.0#0#" gives 3 out of 4 fraction places.
    // Fraction digits are never trimmed below this.
    int fractionZeros = 0;
    int fractionPlaces = 0;
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    // Number of '0's after "E+" or "E-". This is the smallest width of the exponent.
    int exponentDigits = 0;
};

// Splits at each ';' that is outside single or double quotes. The quote characters stay in the
// sections, so "#;(#);'a;b'" gives three sections, the last of them "'a;b'".
QStringList splitSections(const QString& fmt) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// Scans one section once to count placeholders. Once the exponent marker is seen, everything after
// it is skipped, so digits there do not add places.
Pattern readPattern(const QString& text) {
    Pattern p;
    p.text = text;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (p.scientific) {
            continue;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (p.hasPoint) {
                ++p.fractionPlaces;
                if (c == QLatin1Char('0'))
                    p.fractionZeros = p.fractionPlaces;
            } else {
                ++p.integerPlaces;
                if (c == QLatin1Char('0') || p.integerZeros > 0)
                    ++p.integerZeros;
            }
        } else if (c == QLatin1Char('.')) {
            p.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < text.size() &&
                   (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
            p.scientific = true;
            for (qsizetype j = i + 2; j < text.size() && text[j] == QLatin1Char('0'); ++j)
                ++p.exponentDigits;
            // Skips the exponent's sign character. The exponent zeros after it are counted above
            // and are not placeholders.
            ++i;
        }
    }
    return p;
}

// Works out the digits first, then walks the pattern text, copying literals and placing digits.
// With withSign set, a minus is written before anything else, including literal text.
QString applyPattern(const Pattern& p, double value, bool withSign) {
    const TktLocale& l = fixedLocale();
    QByteArray intDigits, fracDigits, exponentText;
    if (p.scientific) {
        // The mantissa gets as many integer digits as the pattern has integer placeholders, at
        // least one. The exponent is then chosen to match. For "0.00E+00" and 1234.5: 3 digits
        // round to "123", the exponent is 4 - 1 = 3, the integer part is "1", the fraction is
        // "23", and the exponent text is "+03".
        const int places = std::max(p.integerPlaces, 1);
        Decimal d = toDecimal(value);
        roundTo(d, places + p.fractionPlaces);
        const int exponent = d.digits.isEmpty() ? 0 : d.exponent - places;
        QByteArray all = d.digits.leftJustified(places + p.fractionPlaces, '0');
        intDigits = all.left(places);
        fracDigits = all.mid(places);
        exponentText = QByteArray::number(std::abs(exponent))
                           .rightJustified(std::max(p.exponentDigits, 1), '0');
        if (exponent < 0)
            exponentText.prepend('-');
        else
            exponentText.prepend('+'); // kept only for "E+"
    } else {
        const Fixed f = toFixed(value, p.fractionPlaces);
        intDigits = f.integer;
        fracDigits = f.fraction;
    }
    // Trims trailing zeros that fall on '#' places, but never below fractionZeros. With "0.0#",
    // 1.5 shows as "1.5" and 1 shows as "1.0".
    while (fracDigits.size() > p.fractionZeros && fracDigits.endsWith('0'))
        fracDigits.chop(1);
    // Pads the integer digits to the '0' places, so "000" shows 7 as "007" and "0.00" shows 0.5 as
    // "0.50". With "#.00", 0.5 keeps an empty integer part and shows as ".50".
    if (intDigits.size() < p.integerZeros)
        intDigits = intDigits.rightJustified(p.integerZeros, '0');

    QString out;
    if (withSign)
        out += QLatin1Char('-');
    int placeholder = 0; // integer placeholders seen so far
    int fraction = 0;
    bool afterPoint = false;
    QChar quote;
    const qsizetype total = intDigits.size();
    // Writes a thousands separator after a digit when the number of digits still to come is a
    // positive multiple of 3. The ',' characters in the pattern only turn grouping on.
    auto emitDigit = [&](qsizetype index) {
        out += QLatin1Char(intDigits[index]);
        const qsizetype remaining = total - 1 - index;
        if (p.thousands && remaining > 0 && remaining % 3 == 0)
            out += l.thousandSeparator;
    };
    for (qsizetype i = 0; i < p.text.size(); ++i) {
        const QChar c = p.text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
            // Integer placeholders line up with the digits from the right. The first placeholder
            // also writes every extra leading digit that has no placeholder of its own. For
            // "#,##0" and 1234567, the first index is 3, so "1,234," comes out before "567". A
            // negative index, where the number is shorter than the pattern, writes nothing.
            const qsizetype index = total - p.integerPlaces + placeholder;
            if (placeholder == 0)
                for (qsizetype k = 0; k < index; ++k)
                    emitDigit(k);
            if (index >= 0)
                emitDigit(index);
            ++placeholder;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Fraction places beyond the digits left after trimming write nothing.
            if (fraction < fracDigits.size())
                out += QLatin1Char(fracDigits[fraction]);
            ++fraction;
        } else if (c == QLatin1Char('.')) {
            // A pattern with no integer placeholders, such as ".00", still shows the integer
            // digits: 12.5 becomes "12.50".
            if (!afterPoint && placeholder == 0 && p.integerPlaces == 0 && total > 0)
                for (qsizetype k = 0; k < total; ++k)
                    emitDigit(k);
            afterPoint = true;
            // The decimal separator appears only when fraction digits remain, so "0.##" shows 3 as
            // "3".
            if (!fracDigits.isEmpty())
                out += l.decimalSeparator;
        } else if (c == QLatin1Char(',')) {
            continue;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < p.text.size() &&
                   (p.text[i + 1] == QLatin1Char('+') || p.text[i + 1] == QLatin1Char('-'))) {
            out += c;
            // "E+" always shows the exponent's sign, while "E-" shows it only when the exponent is
            // negative. The loop below consumes the pattern's exponent zeros, because exponentText
            // is already padded to their count.
            if (p.text[i + 1] == QLatin1Char('+') || exponentText.startsWith('-'))
                out += QLatin1Char(exponentText[0]);
            out += QString::fromLatin1(exponentText.mid(1));
            i += 1;
            while (i + 1 < p.text.size() && p.text[i + 1] == QLatin1Char('0'))
                ++i;
            afterPoint = true; // nothing after the exponent takes digits
        } else {
            // Any other character is copied as a literal.
            out += c;
        }
    }
    return out;
}

} // namespace

// Chooses a section. The third section is for values that show as zero in the first section. The
// second section is for other negative values, which it receives as their magnitude with no sign.
// Otherwise the first section is used, with a minus for negative values. An empty second or third
// section falls through to the first.
QString formatFloat(const QString& fmt, double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
                                 : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    const QStringList sections = splitSections(fmt);
    // An empty pattern writes the value with the shared 15-digit writer.
    if (fmt.isEmpty())
        return numbers::formatFloat(value);
    const Pattern positive = readPattern(sections[0]);
    // The zero section applies when the value shows as zero in the first section.
    const bool zero =
        value == 0 || (!positive.scientific && toFixed(value, positive.fractionPlaces).isZero());
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return applyPattern(readPattern(sections[2]), 0, false);
    // With "#,##0;(#,##0)", -1234 shows as "(1,234)".
    if (value < 0 && !zero && sections.size() >= 2 && !sections[1].isEmpty())
        return applyPattern(readPattern(sections[1]), -value, false);
    // A negative value that shows as zero, such as -0.004 under "0.00", gets no minus sign.
    return applyPattern(positive, std::fabs(value), value < 0 && !zero);
}

} // namespace bw::script::builtins
