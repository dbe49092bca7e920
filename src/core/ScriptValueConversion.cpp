/*
 * Converts a single value to each other kind and builds the conversion error messages. The numeric
 * getters go through numericOperand, which turns Empty into Integer 0 and a string into an integer
 * or a double, and then read the integer, currency or float payload. Dates become text as days
 * counted from 1899-12-30, and currency as its scaled integer with trailing zeros dropped.
 * convertedTo picks the getter by target kind, and every getter rejects array values with a
 * message naming Array.
 */
#include "core/ScriptValue.h"

#include "core/Numbers.h"
#include "core/ScriptValueParts.h"
#include "core/TextCodec.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

// The conversions of a value to the other kinds, with their errors.
namespace bw {

using scriptvalue::currencyScale;
using scriptvalue::integerResult;
using scriptvalue::isDate;
using scriptvalue::isFloatLike;
using scriptvalue::isIntegerKind;

namespace {

// Day 0 of date values, so 2.5 formats as 1900/1/1 12:00:00.
const QDate dateOrigin(1899, 12, 30);

using arithmetic::fitsInt32;

// Whole days and the time of day of a date value, as the platform splits negative dates too:
// the integer part is the day, the absolute fraction the time.
QString formatDate(double days) {
    // Non-finite values and values beyond 3e6 days print as plain numbers rather than calendar
    // dates.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return numbers::formatFloat(days);
    const double whole = std::trunc(days);
    // The time comes from the absolute fraction, so -1.25 gives day -1 and 6:00, that is
    // 1899/12/29 6:00:00.
    int64_t ms = std::llround(std::fabs(days - whole) * 86400000.0);
    int64_t dayNumber = int64_t(whole);
    // Rounding can reach a whole day, e.g. a fraction of 0.9999999999; the carry moves the day one
    // step away from zero.
    if (ms >= 86400000) {
        ms -= 86400000;
        dayNumber += days < 0 ? -1 : 1;
    }
    const QDate d = dateOrigin.addDays(dayNumber);
    QString text = QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    // A value with no time of day prints the date alone; the hour is unpadded, minutes and seconds
    // take two digits.
    if (ms != 0) {
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms));
        text += QStringLiteral(" %1:%2:%3")
                    .arg(t.hour())
                    .arg(t.minute(), 2, 10, QLatin1Char('0'))
                    .arg(t.second(), 2, 10, QLatin1Char('0'));
    }
    return text;
}

// Reads "yyyy/M/d", "yyyy-M-d", either followed by "H:mm[:ss]", or a time alone.
std::optional<double> parseDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,4})[/-](\d{1,2})[/-](\d{1,2}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    // Both parts of the pattern are optional, so blank text matches; it is rejected unless a date
    // or a time was captured.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(4) == 0))
        return std::nullopt;
    double days = 0;
    if (m.capturedLength(1)) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // QDate rejects impossible dates such as month 2, day 30.
        if (!d.isValid())
            return std::nullopt;
        days = double(dateOrigin.daysTo(d));
    }
    if (m.capturedLength(4)) {
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(),
                  s = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
        const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
        // Negative days take the fraction away, the inverse of formatDate's split: "1899/12/29
        // 06:00" gives -1 - 0.25 = -1.25.
        days = days < 0 ? days - fraction : days + fraction;
    }
    return days;
}

QString formatCurrency(int64_t scaled) {
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic handles the most negative int64 without overflow.
    const uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
    QString text = QString::number(magnitude / currencyScale);
    uint64_t fraction = magnitude % currencyScale;
    if (fraction) {
        // The fraction is padded to four digits before trimming, e.g. scaled 12340 gives "1.234"
        // and -5 gives "-0.0005".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace

QString ScriptValue::convertMessage(ValueKind from, ValueKind to) {
    return QStringLiteral("Could not convert variant of type (%1) into type (%2)")
        .arg(kindName(from), kindName(to));
}

void ScriptValue::throwConvert(ValueKind to) const {
    if (isArray())
        throw ConvertError(
            QStringLiteral("Could not convert variant of type (Array) into type (%1)")
                .arg(kindName(to)));
    throw ConvertError(convertMessage(kind(), to));
}

// Strings try integer syntax before float, so "12" becomes Integer 12 and "1.5" a Double. Null and
// the other kinds come back unchanged, and callers check for Null before calling.
ScriptValue ScriptValue::numericOperand() const {
    if (isArray())
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    switch (kind()) {
    case ValueKind::Empty:
        return ScriptValue(int32_t(0));
    case ValueKind::String:
    case ValueKind::OleStr: {
        const QString text = toWideString();
        if (auto i = numbers::tryParseInt64(text))
            return integerResult(*i, false);
        if (auto d = numbers::tryParseFloat(text))
            return ScriptValue(*d);
        throwConvert(ValueKind::Double);
    }
    case ValueKind::Unknown:
    case ValueKind::Variant:
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    default:
        return *this;
    }
}

bool ScriptValue::toBool() const {
    if (isArray())
        throwConvert(ValueKind::Boolean);
    switch (kind()) {
    case ValueKind::Empty:
        return false;
    case ValueKind::Single:
    case ValueKind::Double:
    case ValueKind::Date:
        return floatData() != 0;
    case ValueKind::String:
    case ValueKind::OleStr: {
        // Text is trimmed and "true" or "false" matched case-insensitively; otherwise any number
        // is read, so "0.0" is false.
        const QString text = toWideString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (auto d = numbers::tryParseFloat(text))
            return *d != 0;
        throwConvert(ValueKind::Boolean);
    }
    default:
        // Integer kinds and Currency are true when their raw payload is non-zero; Null, Unknown
        // and Variant fail.
        if (isIntegerKind(kind()) || kind() == ValueKind::Currency)
            return intData() != 0;
        throwConvert(ValueKind::Boolean);
    }
}

int64_t ScriptValue::toInt64() const {
    if (isArray() || kind() == ValueKind::Null)
        throwConvert(ValueKind::Int64);
    const ScriptValue n = numericOperand();
    if (isIntegerKind(n.kind()))
        return n.intData();
    if (n.kind() == ValueKind::Currency)
        return numbers::roundHalfEven(double(n.intData()) / currencyScale);
    const double d = n.floatData();
    // 9.2e18 lies just under the int64 maximum, so the rounded result always fits.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throwConvert(ValueKind::Int64);
    return numbers::roundHalfEven(d);
}

int32_t ScriptValue::toInt() const {
    if (isArray() || kind() == ValueKind::Null)
        throwConvert(ValueKind::Integer);
    int64_t v;
    try {
        v = toInt64();
    } catch (const ConvertError&) {
        // An Int64 failure is raised again with Integer as the target kind.
        throwConvert(ValueKind::Integer);
    }
    if (!fitsInt32(v)) {
        // LongWord and object handles wrap into the 32-bit range as the platform's casts do.
        if (kind() == ValueKind::LongWord || kind() == ValueKind::Dispatch)
            return int32_t(uint32_t(v));
        throw ConvertError(QStringLiteral("Overflow while converting variant of type (%1) into "
                                          "type (Integer)")
                               .arg(kindName(kind())));
    }
    return int32_t(v);
}

double ScriptValue::toDouble() const {
    if (isArray() || kind() == ValueKind::Null)
        throwConvert(ValueKind::Double);
    const ScriptValue n = numericOperand();
    if (isIntegerKind(n.kind()))
        return double(n.intData());
    if (n.kind() == ValueKind::Currency)
        return double(n.intData()) / currencyScale;
    return n.floatData();
}

int64_t ScriptValue::toCurrencyScaled() const {
    if (!isArray() && kind() == ValueKind::Currency)
        return intData();
    if (isArray() || kind() == ValueKind::Null)
        throwConvert(ValueKind::Currency);
    const ScriptValue n = numericOperand();
    if (isIntegerKind(n.kind())) {
        int64_t scaled;
        // Integers are scaled by 10000 with an overflow check, so 3 becomes 30000; floats go
        // through currencyFromDouble.
        if (__builtin_mul_overflow(n.intData(), currencyScale, &scaled))
            throwConvert(ValueKind::Currency);
        return scaled;
    }
    return currencyFromDouble(n.toDouble()).intData();
}

uint32_t ScriptValue::toObjectHandle() const {
    // Empty and Null give handle 0; anything else keeps the low 32 bits of toInt64.
    if (!isArray() && (kind() == ValueKind::Empty || kind() == ValueKind::Null))
        return 0;
    return uint32_t(toInt64());
}

QString ScriptValue::toWideString() const {
    if (isArray())
        throwConvert(ValueKind::OleStr);
    switch (kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
        return {};
    case ValueKind::OleStr:
        return wideData();
    case ValueKind::String:
        // Narrow strings are decoded with decode936.
        return codec::decode936(bytesData());
    case ValueKind::Boolean:
        return intData() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Single:
    case ValueKind::Double:
        return numbers::formatFloat(floatData());
    case ValueKind::Currency:
        return formatCurrency(intData());
    case ValueKind::Date:
        return formatDate(floatData());
    default:
        if (isIntegerKind(kind()))
            return QString::number(intData());
        throwConvert(ValueKind::OleStr);
    }
}

QByteArray ScriptValue::toByteString() const {
    if (!isArray() && kind() == ValueKind::String)
        return bytesData();
    if (!isArray() && kind() == ValueKind::OleStr)
        return codec::encode936(wideData());
    return toWideString().toLatin1(); // every other string form is plain ASCII
}

ScriptValue ScriptValue::convertedTo(ValueKind kind) const {
    // Converting a non-array to its own kind returns it unchanged.
    if (!isArray() && kind == this->kind())
        return *this;
    switch (kind) {
    case ValueKind::Empty:
        return ScriptValue();
    case ValueKind::Null:
        return null();
    case ValueKind::Variant:
        // A Variant target keeps the value as it is, arrays included.
        return *this;
    case ValueKind::Boolean:
        return ScriptValue(toBool());
    case ValueKind::Integer:
        return ScriptValue(toInt());
    case ValueKind::Int64:
        return ScriptValue(toInt64());
    case ValueKind::Smallint:
    case ValueKind::ShortInt:
    case ValueKind::Byte:
    case ValueKind::Word:
    case ValueKind::LongWord:
    case ValueKind::Error:
    case ValueKind::Dispatch:
        // The narrower integer kinds are built from the 64-bit value by ofIntegerKind.
        return ofIntegerKind(kind, toInt64());
    case ValueKind::Single:
        return single(float(toDouble()));
    case ValueKind::Double:
        return ScriptValue(toDouble());
    case ValueKind::Currency:
        return currency(toCurrencyScaled());
    case ValueKind::Date: {
        if (isString()) {
            const QString text = toWideString();
            if (auto d = parseDate(text))
                return date(*d);
            if (auto d = numbers::tryParseFloat(text))
                return date(*d);
            throwConvert(ValueKind::Date);
        }
        return date(toDouble());
    }
    case ValueKind::OleStr:
        return ScriptValue(toWideString());
    case ValueKind::String:
        return ScriptValue(toByteString());
    case ValueKind::Unknown:
        // Unknown, like any kind not handled above, falls through to the error.
        break;
    }
    throwConvert(kind);
}

} // namespace bw
