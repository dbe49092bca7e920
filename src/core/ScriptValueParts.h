#pragma once

#include "core/ScriptValue.h"

#include <QList>
#include <atomic>

// What the sources of ScriptValue share: the counted heap parts and the kind rules. Not part of
// the value's interface.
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

namespace scriptvalue {

// Currency is kept as an integer scaled by this.
inline constexpr int64_t currencyScale = 10000;

inline bool isIntegerKind(ValueKind k) {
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

inline bool isDate(const ScriptValue& v) {
    return v.kind() == ValueKind::Date;
}
inline bool isFloatLike(const ScriptValue& v) {
    return v.kind() == ValueKind::Single || v.kind() == ValueKind::Double || isDate(v);
}

// An exact integer result: an Integer when it fits and neither operand was an Int64.
inline ScriptValue integerResult(int64_t v, bool wide) {
    return ScriptValue(arithmetic::integerNumber(v, wide));
}

} // namespace scriptvalue
} // namespace bw
