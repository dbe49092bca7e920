/*
 * Holds the out-of-line parts of ScriptValue: string constructors, reference counting of the heap
 * parts, copy-on-write for arrays, factories for kinds without a constructor of their own, array
 * creation, kind names and kind tests. A heap part is attached by setShared, gains a count on each
 * copy through retain and is deleted by release when its last count goes. Release picks the
 * concrete type from the storage bits, so the tag must describe the pointer it holds. Most
 * factories build a value of a constructible kind and relabel it with setKind, which keeps the
 * payload bits.
 */
#include "core/ScriptValue.h"

#include "core/Numbers.h"
#include "core/ScriptValueParts.h"

#include <cmath>
#include <limits>

namespace bw {

using scriptvalue::currencyScale;
using scriptvalue::integerResult;
using scriptvalue::isDate;
using scriptvalue::isFloatLike;
using scriptvalue::isIntegerKind;

// The kind is placed in the tag first because setShared reads kind() from it and only adds the
// storage bits.
ScriptValue::ScriptValue(const QByteArray& bytes) : tag_(tagOf(ValueKind::String)) {
    setShared(Storage::Bytes, new BytesData(bytes));
}

ScriptValue::ScriptValue(const QString& text) : tag_(tagOf(ValueKind::OleStr)) {
    setShared(Storage::Wide, new WideData(text));
}

// The current kind is kept, so it must already be set; the pointer becomes the 64-bit payload.
void ScriptValue::setShared(Storage storage, Shared* data) {
    tag_ = tagOf(kind(), storage);
    bits_ = uint64_t(reinterpret_cast<uintptr_t>(data));
}

void ScriptValue::retain() const noexcept {
    shared()->refs.fetch_add(1, std::memory_order_relaxed);
}

void ScriptValue::release() noexcept {
    Shared* data = shared();
    // fetch_sub returns the count before the decrement, so 1 means this value held the last
    // reference; acq_rel makes writes done through other copies visible before the delete.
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
        // Inline values own no heap part, and the copy, move and destroy paths test isInline
        // before calling release.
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

// A copy is made only while another value shares the block; the copy is taken before release, so
// the source is still alive while it is read.
void ScriptValue::detachArray() {
    if (arrayData()->refs.load(std::memory_order_acquire) > 1) {
        auto* copy = new ArrayData(*arrayData());
        release();
        setShared(Storage::Array, copy);
    }
}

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

// The limit of 9.2e18 keeps the rounded result inside int64; with the 10^4 scale the header gives,
// 1.23456 becomes 12345.6 and rounds to 12346.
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

// Each case casts to the kind's own C++ type and widens back, so values out of range wrap: Byte
// from 300 gives 44, ShortInt from 200 gives -56.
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
        // Any nonzero input becomes true, stored as -1.
        v = value ? -1 : 0;
        break;
    case ValueKind::Int64:
        break;
    default:
        // Floats, strings and the other non-integer kinds have no integer form here.
        throw ConvertError(convertMessage(ValueKind::Int64, kind));
    }
    ScriptValue result(v);
    result.setKind(kind);
    return result;
}

ScriptValue ScriptValue::array(const QList<ArrayBound>& bounds, ValueKind elementKind) {
    // With no dimensions the array is empty; otherwise the product starts at 1, and a dimension
    // whose high is below its low gives 0 elements.
    qint64 total = bounds.isEmpty() ? 0 : 1;
    for (const ArrayBound& b : bounds) {
        total *= b.count();
        // Checked after every multiply, so the running product stays far from overflow: bounds
        // 0..9 and 1..5 give 50 elements.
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
    // An Empty element kind is stored as Variant, so such arrays report Variant elements.
    v.setKind(elementKind == ValueKind::Empty ? ValueKind::Variant : elementKind);
    v.setShared(Storage::Array, data.release());
    return v;
}

int ScriptValue::varType() const {
    // A Variant array reports 12 | 8192 = 8204.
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
    // Reached only for codes outside the enum, such as a number cast to ValueKind.
    return QStringLiteral("Unknown");
}

bool ScriptValue::isInteger() const {
    // An array is never an integer, whatever its element kind; Boolean is excluded here although
    // isNumeric accepts it.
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

} // namespace bw
