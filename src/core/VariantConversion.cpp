/*
 * Converts between Qt variants and script values. Dates are held as days since 30 December 1899,
 * with the time of day as the fraction; toDateDays and fromDateDays are the two directions of that
 * form, and both variant converters use them.
 */
#include "core/VariantConversion.h"

#include <cmath>

namespace bw {
namespace {
// The epoch as a Julian day, so a day count is a plain difference of Julian days.
const qint64 epochJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr double msPerDay = 86400000.0;
} // namespace

double toDateDays(const QDate& date) {
    return double(date.toJulianDay() - epochJulianDay);
}

double toDateDays(const QDateTime& dateTime) {
    const double days = toDateDays(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / msPerDay;
    // Before the epoch the fraction counts away from zero, as the date form does.
    return days < 0 ? days - fraction : days + fraction;
}

// Undoes toDateDays: the whole part picks the date and the fraction's magnitude picks the time, so
// -1.5 gives 29 December 1899 at 12:00, which is what toDateDays gives for that moment.
QDateTime fromDateDays(double days) {
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = QDate::fromJulianDay(epochJulianDay + qint64(whole));
    const int ms = int(std::lround(fraction * msPerDay));
    // Rounding can reach 86400000 ms, which addMSecs would wrap to midnight of the same date; the
    // cap keeps the time at the day's last millisecond.
    return QDateTime(date, QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

ScriptValue scriptValueFromVariant(const QVariant& value) {
    // Checked before the type, so a null value of any type, such as a null string, becomes Null.
    if (!value.isValid() || value.isNull())
        return ScriptValue::null();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ScriptValue(value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
        return ScriptValue::smallint(int16_t(value.toInt()));
    case QMetaType::Int:
        return ScriptValue(int32_t(value.toInt()));
    // UInt goes to 64 bits because its values above the int32 range would not fit in 32.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ScriptValue(int64_t(value.toLongLong()));
    case QMetaType::Float:
        return ScriptValue::single(value.toFloat());
    case QMetaType::Double:
        return ScriptValue(value.toDouble());
    case QMetaType::QDate:
        return ScriptValue::date(toDateDays(value.toDate()));
    case QMetaType::QDateTime:
        return ScriptValue::date(toDateDays(value.toDateTime()));
    case QMetaType::QTime:
        // A time alone is a fraction of a day, i.e. that time on the epoch date.
        return ScriptValue::date(value.toTime().msecsSinceStartOfDay() / msPerDay);
    case QMetaType::QByteArray:
        return ScriptValue(value.toByteArray());
    default:
        return ScriptValue(value.toString());
    }
}

QVariant variantFromScriptValue(const ScriptValue& value) {
    // Arrays are checked before their kind, so any array becomes its text.
    if (value.isArray())
        return value.toWideString();
    switch (value.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
        return QVariant();
    case ValueKind::Boolean:
        return value.toBool();
    case ValueKind::Date:
        return fromDateDays(value.toDouble());
    case ValueKind::String:
    case ValueKind::OleStr:
        return value.toWideString();
    default:
        break;
    }
    // Integer kinds not handled above all become 64-bit integers, other numeric kinds become
    // doubles, and anything else becomes text.
    if (value.isInteger())
        return qlonglong(value.toInt64());
    if (value.isNumeric())
        return value.toDouble();
    return value.toWideString();
}

} // namespace bw
