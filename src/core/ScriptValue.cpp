#include "core/ScriptValue.h"

#include "core/Numbers.h"
#include "core/TextCodec.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <cmath>
#include <limits>

namespace bw {

// The counted heap part of strings and arrays; values may be copied across threads, so the
// count is atomic.
struct ScriptValue::Shared {
    std::atomic<int> refs{1};
};

struct ScriptValue::BytesData : Shared {
    explicit BytesData(const QByteArray& b) : bytes(b) {}
    QByteArray bytes;
};

struct ScriptValue::WideData : Shared {
    explicit WideData(const QString& t) : text(t) {}
    QString text;
};

struct ScriptValue::ArrayData : Shared {
    ArrayData() = default;
    ArrayData(const ArrayData& other) : Shared(), bounds(other.bounds), items(other.items) {}
    QList<ArrayBound> bounds;
    QList<ScriptValue> items; // row-major, last dimension fastest
};

ScriptValue::ScriptValue(const QByteArray& bytes) : tag_(tagOf(ValueKind::String)) {
    setShared(Storage::Bytes, new BytesData(bytes));
}

ScriptValue::ScriptValue(const QString& text) : tag_(tagOf(ValueKind::OleStr)) {
    setShared(Storage::Wide, new WideData(text));
}

void ScriptValue::setShared(Storage storage, Shared* data) {
    tag_ = tagOf(kind(), storage);
    bits_ = uint64_t(reinterpret_cast<uintptr_t>(data));
}

void ScriptValue::retain() const noexcept {
    shared()->refs.fetch_add(1, std::memory_order_relaxed);
}

void ScriptValue::release() noexcept {
    Shared* data = shared();
    if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        switch (storage()) {
        case Storage::Bytes:
            delete static_cast<BytesData*>(data);
            break;
        case Storage::Wide:
            delete static_cast<WideData*>(data);
            break;
        case Storage::Array:
            delete static_cast<ArrayData*>(data);
            break;
        case Storage::Inline:
            Q_ASSERT(false);
            break;
        }
    }
    // The fields stay as they are: the caller overwrites them, or the value is gone. Assigning a
    // value to itself depends on that (it retains the other value, which is this one, first).
}

const QByteArray& ScriptValue::bytesData() const {
    Q_ASSERT(storage() == Storage::Bytes);
    return static_cast<const BytesData*>(shared())->bytes;
}

const QString& ScriptValue::wideData() const {
    Q_ASSERT(storage() == Storage::Wide);
    return static_cast<const WideData*>(shared())->text;
}

ScriptValue::ArrayData* ScriptValue::arrayData() const {
    Q_ASSERT(storage() == Storage::Array);
    return static_cast<ArrayData*>(shared());
}

void ScriptValue::detachArray() {
    if (arrayData()->refs.load(std::memory_order_acquire) > 1) {
        auto* copy = new ArrayData(*arrayData());
        release();
        setShared(Storage::Array, copy);
    }
}

namespace {

constexpr int64_t currencyScale = 10000;
const QDate dateOrigin(1899, 12, 30);

using arithmetic::fitsInt32;

bool isIntegerKind(ValueKind k) {
    switch (k) {
    case ValueKind::Smallint:
    case ValueKind::Integer:
    case ValueKind::ShortInt:
    case ValueKind::Byte:
    case ValueKind::Word:
    case ValueKind::LongWord:
    case ValueKind::Int64:
    case ValueKind::Boolean:
    case ValueKind::Dispatch:
    case ValueKind::Error:
        return true;
    default:
        return false;
    }
}

// Whole days and the time of day of a date value, as the platform splits negative dates too:
// the integer part is the day, the absolute fraction the time.
QString formatDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return numbers::formatFloat(days);
    const double whole = std::trunc(days);
    int64_t ms = std::llround(std::fabs(days - whole) * 86400000.0);
    int64_t dayNumber = int64_t(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        dayNumber += days < 0 ? -1 : 1;
    }
    const QDate d = dateOrigin.addDays(dayNumber);
    QString text = QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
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
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(4) == 0))
        return std::nullopt;
    double days = 0;
    if (m.capturedLength(1)) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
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
        days = days < 0 ? days - fraction : days + fraction;
    }
    return days;
}

QString formatCurrency(int64_t scaled) {
    const bool negative = scaled < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
    QString text = QString::number(magnitude / currencyScale);
    uint64_t fraction = magnitude % currencyScale;
    if (fraction) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

ScriptValue integerResult(int64_t v, bool wide) {
    return ScriptValue(arithmetic::integerNumber(v, wide));
}

using Op = arithmetic::Operation;

ValueOperationError divisionByZero() {
    return ValueOperationError(QStringLiteral("Division by zero"));
}

} // namespace

ScriptValue ScriptValue::null() {
    ScriptValue v;
    v.setKind(ValueKind::Null);
    return v;
}

ScriptValue ScriptValue::smallint(int16_t value) {
    return ofIntegerKind(ValueKind::Smallint, value);
}

ScriptValue ScriptValue::single(float value) {
    ScriptValue v{double(value)};
    v.setKind(ValueKind::Single);
    return v;
}

ScriptValue ScriptValue::currency(int64_t scaled) {
    ScriptValue v(scaled);
    v.setKind(ValueKind::Currency);
    return v;
}

ScriptValue ScriptValue::currencyFromDouble(double value) {
    const double scaled = value * currencyScale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw ConvertError(convertMessage(ValueKind::Double, ValueKind::Currency));
    return currency(numbers::roundHalfEven(scaled));
}

ScriptValue ScriptValue::date(double days) {
    ScriptValue v(days);
    v.setKind(ValueKind::Date);
    return v;
}

ScriptValue ScriptValue::objectHandle(uint32_t handle) {
    return ofIntegerKind(ValueKind::Dispatch, handle);
}

ScriptValue ScriptValue::error(int32_t code) {
    return ofIntegerKind(ValueKind::Error, code);
}

ScriptValue ScriptValue::ofIntegerKind(ValueKind kind, int64_t value) {
    int64_t v = value;
    switch (kind) {
    case ValueKind::Smallint:
        v = int16_t(value);
        break;
    case ValueKind::Integer:
        v = int32_t(value);
        break;
    case ValueKind::ShortInt:
        v = int8_t(value);
        break;
    case ValueKind::Byte:
        v = uint8_t(value);
        break;
    case ValueKind::Word:
        v = uint16_t(value);
        break;
    case ValueKind::LongWord:
    case ValueKind::Dispatch:
        v = uint32_t(value);
        break;
    case ValueKind::Error:
        v = int32_t(value);
        break;
    case ValueKind::Boolean:
        v = value ? -1 : 0;
        break;
    case ValueKind::Int64:
        break;
    default:
        throw ConvertError(convertMessage(ValueKind::Int64, kind));
    }
    ScriptValue result(v);
    result.setKind(kind);
    return result;
}

ScriptValue ScriptValue::array(const QList<ArrayBound>& bounds, ValueKind elementKind) {
    qint64 total = bounds.isEmpty() ? 0 : 1;
    for (const ArrayBound& b : bounds) {
        total *= b.count();
        if (total > 64 * 1024 * 1024)
            throw ValueOperationError(QStringLiteral("Variant array too large"));
    }
    ScriptValue element;
    if (elementKind != ValueKind::Empty && elementKind != ValueKind::Variant)
        element = ScriptValue(int32_t(0)).convertedTo(elementKind);
    auto data = std::make_unique<ArrayData>();
    data->bounds = bounds;
    data->items.fill(element, total);
    ScriptValue v;
    v.setKind(elementKind == ValueKind::Empty ? ValueKind::Variant : elementKind);
    v.setShared(Storage::Array, data.release());
    return v;
}

int ScriptValue::varType() const {
    return isArray() ? int(kind()) | varArray : int(kind());
}

QString ScriptValue::kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Empty:
        return QStringLiteral("Empty");
    case ValueKind::Null:
        return QStringLiteral("Null");
    case ValueKind::Smallint:
        return QStringLiteral("Smallint");
    case ValueKind::Integer:
        return QStringLiteral("Integer");
    case ValueKind::Single:
        return QStringLiteral("Single");
    case ValueKind::Double:
        return QStringLiteral("Double");
    case ValueKind::Currency:
        return QStringLiteral("Currency");
    case ValueKind::Date:
        return QStringLiteral("Date");
    case ValueKind::OleStr:
        return QStringLiteral("OleStr");
    case ValueKind::Dispatch:
        return QStringLiteral("Dispatch");
    case ValueKind::Error:
        return QStringLiteral("Error");
    case ValueKind::Boolean:
        return QStringLiteral("Boolean");
    case ValueKind::Variant:
        return QStringLiteral("Variant");
    case ValueKind::Unknown:
        return QStringLiteral("Unknown");
    case ValueKind::ShortInt:
        return QStringLiteral("ShortInt");
    case ValueKind::Byte:
        return QStringLiteral("Byte");
    case ValueKind::Word:
        return QStringLiteral("Word");
    case ValueKind::LongWord:
        return QStringLiteral("LongWord");
    case ValueKind::Int64:
        return QStringLiteral("Int64");
    case ValueKind::String:
        return QStringLiteral("String");
    }
    return QStringLiteral("Unknown");
}

bool ScriptValue::isInteger() const {
    return !isArray() && isIntegerKind(kind()) && kind() != ValueKind::Boolean;
}

bool ScriptValue::isFloat() const {
    return !isArray() && (kind() == ValueKind::Single || kind() == ValueKind::Double);
}

bool ScriptValue::isNumeric() const {
    return !isArray() &&
           (isIntegerKind(kind()) || kind() == ValueKind::Single || kind() == ValueKind::Double ||
            kind() == ValueKind::Currency || kind() == ValueKind::Date);
}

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
        if (__builtin_mul_overflow(n.intData(), currencyScale, &scaled))
            throwConvert(ValueKind::Currency);
        return scaled;
    }
    return currencyFromDouble(n.toDouble()).intData();
}

uint32_t ScriptValue::toObjectHandle() const {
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
    if (!isArray() && kind == this->kind())
        return *this;
    switch (kind) {
    case ValueKind::Empty:
        return ScriptValue();
    case ValueKind::Null:
        return null();
    case ValueKind::Variant:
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
        break;
    }
    throwConvert(kind);
}

// --- Arrays -----------------------------------------------------------------------------------

int ScriptValue::dimensionCount() const {
    return isArray() ? int(arrayData()->bounds.size()) : 0;
}

ArrayBound ScriptValue::bound(int dimension) const {
    if (!isArray() || dimension < 1 || dimension > arrayData()->bounds.size())
        throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
    return arrayData()->bounds[dimension - 1];
}

ValueKind ScriptValue::elementKind() const {
    return isArray() ? kind() : ValueKind::Empty;
}

qsizetype ScriptValue::flatIndex(const int* indexes, qsizetype count) const {
    if (!isArray())
        throw ValueOperationError(QStringLiteral("Array type required"));
    // Read through a const pointer: the bounds are shared and must not be detached on a read.
    const ArrayData* data = arrayData();
    const ArrayBound* bounds = data->bounds.constData();
    if (count != data->bounds.size())
        throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
    if (count == 1) { // the usual one dimension: no running product
        if (indexes[0] < bounds[0].low || indexes[0] > bounds[0].high)
            throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
        return qsizetype(indexes[0]) - bounds[0].low;
    }
    qsizetype flat = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const ArrayBound& b = bounds[i];
        if (indexes[i] < b.low || indexes[i] > b.high)
            throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
        flat = flat * b.count() + (indexes[i] - b.low);
    }
    return flat;
}

ScriptValue ScriptValue::element(const QList<int>& indexes) const {
    return elementAt(indexes.constData(), int(indexes.size()));
}

void ScriptValue::setElement(const QList<int>& indexes, const ScriptValue& value) {
    setElementAt(indexes.constData(), int(indexes.size()), value);
}

ScriptValue ScriptValue::elementAt(const int* indexes, int count) const {
    const qsizetype flat = flatIndex(indexes, count); // checks that this is an array first
    return static_cast<const ArrayData*>(arrayData())->items.constData()[flat];
}

void ScriptValue::setElementAt(const int* indexes, int count, const ScriptValue& value) {
    const qsizetype flat = flatIndex(indexes, count);
    const ValueKind k = kind();
    if (k != ValueKind::Variant && k != ValueKind::Empty &&
        (value.kind() != k || value.isArray())) {
        const ScriptValue converted = value.convertedTo(k); // before the array is touched
        detachArray();
        arrayData()->items[flat] = converted;
        return;
    }
    detachArray();
    arrayData()->items[flat] = value;
}

void ScriptValue::redimLast(int high) {
    if (!isArray() || arrayData()->bounds.isEmpty())
        throw ValueOperationError(QStringLiteral("Array type required"));
    ArrayData resized = *arrayData();
    ArrayBound& last = resized.bounds.last();
    if (high < last.low - 1)
        high = last.low - 1;
    const int oldCount = last.count();
    last.high = high;
    const int newCount = last.count();
    const qsizetype rows = oldCount ? arrayData()->items.size() / oldCount : 0;
    if (qint64(rows) * newCount > 64 * 1024 * 1024)
        throw ValueOperationError(QStringLiteral("Variant array too large"));
    ScriptValue fill;
    if (kind() != ValueKind::Variant)
        fill = ScriptValue(int32_t(0)).convertedTo(kind());
    resized.items.clear();
    for (qsizetype r = 0; r < rows; ++r)
        for (int c = 0; c < newCount; ++c)
            resized.items.append(c < oldCount ? arrayData()->items[r * oldCount + c] : fill);
    auto* data = new ArrayData(resized);
    release();
    setShared(Storage::Array, data);
}

// --- Arithmetic -------------------------------------------------------------------------------

namespace {

bool isDate(const ScriptValue& v) {
    return v.kind() == ValueKind::Date;
}
bool isFloatLike(const ScriptValue& v) {
    return v.kind() == ValueKind::Single || v.kind() == ValueKind::Double || isDate(v);
}

// + - * of two numeric operands: floats and dates in doubles, currency in its scaled integers,
// integers by the arithmetic rules.
ScriptValue numericOperation(Op op, const ScriptValue& x, const ScriptValue& y) {
    if (isFloatLike(x) || isFloatLike(y)) {
        const double r = arithmetic::realResult(op, x.toDouble(), y.toDouble());
        // A date moved by a number stays a date; the distance of two dates is a number.
        if (op != Op::Multiply && (isDate(x) != isDate(y) || (op == Op::Add && isDate(x))))
            return ScriptValue::date(r);
        return ScriptValue(r);
    }
    if (x.kind() == ValueKind::Currency || y.kind() == ValueKind::Currency) {
        const int64_t l = x.toCurrencyScaled(), r = y.toCurrencyScaled();
        int64_t result;
        bool overflow;
        if (op == Op::Multiply) {
            const __int128 p = (__int128)l * r / currencyScale;
            overflow =
                p > std::numeric_limits<int64_t>::max() || p < std::numeric_limits<int64_t>::min();
            result = int64_t(p);
        } else {
            overflow = op == Op::Add ? __builtin_add_overflow(l, r, &result)
                                     : __builtin_sub_overflow(l, r, &result);
        }
        if (overflow)
            return ScriptValue(arithmetic::realResult(op, x.toDouble(), y.toDouble()));
        return ScriptValue::currency(result);
    }
    const bool wide = x.kind() == ValueKind::Int64 || y.kind() == ValueKind::Int64;
    return ScriptValue(arithmetic::integerResult(op, x.toInt64(), y.toInt64(), wide));
}

} // namespace

ScriptValue ScriptValue::add(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    // Two strings join; Empty meeting a string reads as the empty string.
    if ((a.isString() && (b.isString() || b.isEmpty())) || (a.isEmpty() && b.isString()))
        return concat(a, b);
    const ScriptValue x = a.numericOperand(), y = b.numericOperand(); // left first
    return numericOperation(Op::Add, x, y);
}

ScriptValue ScriptValue::subtract(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const ScriptValue x = a.numericOperand(), y = b.numericOperand(); // left first
    return numericOperation(Op::Subtract, x, y);
}

ScriptValue ScriptValue::multiply(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const ScriptValue x = a.numericOperand(), y = b.numericOperand(); // left first
    return numericOperation(Op::Multiply, x, y);
}

ScriptValue ScriptValue::divide(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const double r = b.toDouble();
    if (arithmetic::isZeroDivisor(r))
        throw divisionByZero();
    return ScriptValue(a.toDouble() / r);
}

ScriptValue ScriptValue::intDivide(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const int64_t l = a.toInt64(), r = b.toInt64(); // left first
    const bool wide = a.kind() == ValueKind::Int64 || b.kind() == ValueKind::Int64;
    arithmetic::Number result;
    if (!arithmetic::integerQuotient(l, r, wide, result))
        throw divisionByZero();
    return ScriptValue(result);
}

ScriptValue ScriptValue::modulo(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const int64_t l = a.toInt64(), r = b.toInt64(); // left first
    const bool wide = a.kind() == ValueKind::Int64 || b.kind() == ValueKind::Int64;
    arithmetic::Number result;
    if (!arithmetic::integerRemainder(l, r, wide, result))
        throw divisionByZero();
    return ScriptValue(result);
}

ScriptValue ScriptValue::shiftLeft(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const int64_t l = a.toInt64(), r = b.toInt64();
    if (a.kind() == ValueKind::Int64)
        return ScriptValue(int64_t(uint64_t(l) << (r & 63)));
    return ScriptValue(int32_t(uint32_t(l) << (r & 31)));
}

ScriptValue ScriptValue::shiftRight(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const int64_t l = a.toInt64(), r = b.toInt64();
    if (a.kind() == ValueKind::Int64)
        return ScriptValue(int64_t(uint64_t(l) >> (r & 63)));
    return ScriptValue(int32_t(uint32_t(l) >> (r & 31)));
}

namespace {
enum class Logic { And, Or, Xor };

ScriptValue logic(Logic op, const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return ScriptValue::null();
    if (a.kind() == ValueKind::Boolean && b.kind() == ValueKind::Boolean && !a.isArray() &&
        !b.isArray()) {
        const bool l = a.toBool(), r = b.toBool();
        return ScriptValue(op == Logic::And ? l && r : op == Logic::Or ? l || r : l != r);
    }
    const int64_t l = a.toInt64(), r = b.toInt64();
    const int64_t v = op == Logic::And ? l & r : op == Logic::Or ? l | r : l ^ r;
    const bool wide = a.kind() == ValueKind::Int64 || b.kind() == ValueKind::Int64;
    return integerResult(v, wide);
}
} // namespace

ScriptValue ScriptValue::logicalAnd(const ScriptValue& a, const ScriptValue& b) {
    return logic(Logic::And, a, b);
}
ScriptValue ScriptValue::logicalOr(const ScriptValue& a, const ScriptValue& b) {
    return logic(Logic::Or, a, b);
}
ScriptValue ScriptValue::logicalXor(const ScriptValue& a, const ScriptValue& b) {
    return logic(Logic::Xor, a, b);
}

ScriptValue ScriptValue::logicalNot(const ScriptValue& a) {
    if (a.isNull())
        return null();
    if (a.kind() == ValueKind::Boolean && !a.isArray())
        return ScriptValue(!a.toBool());
    if (a.isString()) {
        // A text that is no number is taken as a truth value ("True", "False").
        const QString text = a.toWideString();
        if (!numbers::tryParseInt64(text))
            return ScriptValue(!a.toBool());
    }
    const ScriptValue n = a.numericOperand();
    return integerResult(~n.toInt64(), n.kind() == ValueKind::Int64);
}

ScriptValue ScriptValue::negate(const ScriptValue& a) {
    if (a.isNull())
        return null();
    const ScriptValue n = a.numericOperand();
    switch (n.kind()) {
    case ValueKind::Single:
    case ValueKind::Double:
        return ScriptValue(-n.floatData());
    case ValueKind::Date:
        return date(-n.floatData());
    case ValueKind::Currency:
        if (n.intData() == std::numeric_limits<int64_t>::min())
            return ScriptValue(-n.toDouble());
        return currency(-n.intData());
    default: {
        return ScriptValue(arithmetic::integerNegation(n.toInt64(), n.kind() == ValueKind::Int64));
    }
    }
}

bool ScriptValue::appendInPlace(const QByteArray& tail) {
    if (storage() != Storage::Bytes || kind() != ValueKind::String ||
        shared()->refs.load(std::memory_order_acquire) != 1)
        return false;
    static_cast<BytesData*>(shared())->bytes.append(tail);
    return true;
}

ScriptValue ScriptValue::concat(const ScriptValue& a, const ScriptValue& b) {
    if ((a.kind() == ValueKind::OleStr && !a.isArray()) ||
        (b.kind() == ValueKind::OleStr && !b.isArray()))
        return ScriptValue(a.toWideString() + b.toWideString());
    return ScriptValue(a.toByteString() + b.toByteString());
}

// --- Comparison -------------------------------------------------------------------------------

int ScriptValue::compare(const ScriptValue& a, const ScriptValue& b) {
    if (a.isArray() || b.isArray())
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto sign = [](auto l, auto r) { return l < r ? -1 : (r < l ? 1 : 0); };
    const bool aText = a.isString() || a.isEmpty(), bText = b.isString() || b.isEmpty();
    if (aText && bText && (a.isString() || b.isString())) {
        if (a.kind() == ValueKind::String || b.kind() == ValueKind::String) {
            if (a.kind() != ValueKind::OleStr && b.kind() != ValueKind::OleStr) {
                const int c = a.toByteString().compare(b.toByteString(), Qt::CaseSensitive);
                return sign(c, 0);
            }
        }
        return sign(a.toWideString().compare(b.toWideString(), Qt::CaseSensitive), 0);
    }
    const ScriptValue x = a.numericOperand(), y = b.numericOperand();
    if (isFloatLike(x) || isFloatLike(y))
        return sign(x.toDouble(), y.toDouble());
    if (x.kind() == ValueKind::Currency || y.kind() == ValueKind::Currency) {
        if (isIntegerKind(x.kind()) || isIntegerKind(y.kind()))
            return sign(x.toDouble(), y.toDouble());
        return sign(x.intData(), y.intData());
    }
    return sign(x.toInt64(), y.toInt64());
}

bool ScriptValue::equals(const ScriptValue& a, const ScriptValue& b) {
    return compare(a, b) == 0;
}

} // namespace bw
