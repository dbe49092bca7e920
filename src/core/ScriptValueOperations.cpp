/*
 * Implements the binary and unary operators and comparison on values. A Null operand gives Null
 * for every arithmetic, shift and logic operator. Add joins strings; otherwise operands go through
 * numericOperand, and a result type is picked by a ladder: any float or date operand gives a
 * double, then currency gives scaled currency, and plain integers follow the arithmetic module's
 * Integer and Int64 rules. Comparison puts Null lowest, compares text as bytes or as wide text,
 * and numbers by the same ladder.
 */
#include "core/ScriptValue.h"

#include "core/Numbers.h"
#include "core/ScriptValueParts.h"

#include <limits>

// Arithmetic, logic, joining and comparison by the variant rules; the rules for Integer, Int64
// and Double themselves are those of core/Arithmetic.h.
namespace bw {

using scriptvalue::currencyScale;
using scriptvalue::integerResult;
using scriptvalue::isDate;
using scriptvalue::isFloatLike;
using scriptvalue::isIntegerKind;

namespace {

using Op = arithmetic::Operation;

ValueOperationError divisionByZero() {
    return ValueOperationError(QStringLiteral("Division by zero"));
}

// + - * of two numeric operands: floats and dates in doubles, currency in its scaled integers,
// integers by the arithmetic rules.
ScriptValue numericOperation(Op op, const ScriptValue& x, const ScriptValue& y) {
    // A float or date on either side moves the whole operation to doubles.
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
            // A product of two scaled values carries the scale twice, so it is divided once in 128
            // bits: 2.5 * 3 is 25000 * 30000 / 10000 = 75000, that is 7.5.
            const __int128 p = (__int128)l * r / currencyScale;
            overflow =
                p > std::numeric_limits<int64_t>::max() || p < std::numeric_limits<int64_t>::min();
            result = int64_t(p);
        } else {
            overflow = op == Op::Add ? __builtin_add_overflow(l, r, &result)
                                     : __builtin_sub_overflow(l, r, &result);
        }
        // Currency overflow falls back to a Double result rather than failing.
        if (overflow)
            return ScriptValue(arithmetic::realResult(op, x.toDouble(), y.toDouble()));
        return ScriptValue::currency(result);
    }
    // An Int64 operand keeps the result in 64 bits.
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
    // Division always yields a Double; the divisor is read and checked before the dividend.
    const double r = b.toDouble();
    if (arithmetic::isZeroDivisor(r))
        throw divisionByZero();
    return ScriptValue(a.toDouble() / r);
}

ScriptValue ScriptValue::intDivide(const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return null();
    const int64_t l = a.toInt64(), r = b.toInt64(); // left first
    // Only an Int64 operand makes the result wide; a string holding a large number does not.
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
    // The count is masked to 0..63 for an Int64 left operand and 0..31 otherwise, so shifting an
    // Integer by 33 shifts by 1; any other left operand gives a 32-bit Integer.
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
    // The shift is unsigned, so -8 shifted right by 1 gives 2147483644.
    return ScriptValue(int32_t(uint32_t(l) >> (r & 31)));
}

namespace {
enum class Logic { And, Or, Xor };

ScriptValue logic(Logic op, const ScriptValue& a, const ScriptValue& b) {
    if (a.isNull() || b.isNull())
        return ScriptValue::null();
    // Two Booleans combine as truth values; anything else combines bitwise on 64 bits, e.g. 12 And
    // 10 gives 8.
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
    // "12" is read as a number and Not gives -13; "True" gives False.
    if (a.isString()) {
        // A text that is no number is taken as a truth value ("True", "False").
        const QString text = a.toWideString();
        if (!numbers::tryParseInt64(text))
            return ScriptValue(!a.toBool());
    }
    const ScriptValue n = a.numericOperand();
    // A bitwise complement, so Not 0 gives -1.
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
        // The most negative currency has no positive counterpart, so it negates as a double.
        if (n.intData() == std::numeric_limits<int64_t>::min())
            return ScriptValue(-n.toDouble());
        return currency(-n.intData());
    default: {
        return ScriptValue(arithmetic::integerNegation(n.toInt64(), n.kind() == ValueKind::Int64));
    }
    }
}

bool ScriptValue::appendInPlace(const QByteArray& tail) {
    // Appending is allowed only for a narrow String whose bytes have this value as their only
    // owner; otherwise false is returned and nothing changes.
    if (storage() != Storage::Bytes || kind() != ValueKind::String ||
        shared()->refs.load(std::memory_order_acquire) != 1)
        return false;
    static_cast<BytesData*>(shared())->bytes.append(tail);
    return true;
}

ScriptValue ScriptValue::concat(const ScriptValue& a, const ScriptValue& b) {
    // Wide text on either side makes the join wide; otherwise both sides join as bytes, e.g. Empty
    // with a String.
    if ((a.kind() == ValueKind::OleStr && !a.isArray()) ||
        (b.kind() == ValueKind::OleStr && !b.isArray()))
        return ScriptValue(a.toWideString() + b.toWideString());
    return ScriptValue(a.toByteString() + b.toByteString());
}

// --- Comparison -------------------------------------------------------------------------------

int ScriptValue::compare(const ScriptValue& a, const ScriptValue& b) {
    // Arrays cannot be compared; Null equals Null and sorts below everything else.
    if (a.isArray() || b.isArray())
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto sign = [](auto l, auto r) { return l < r ? -1 : (r < l ? 1 : 0); };
    const bool aText = a.isString() || a.isEmpty(), bText = b.isString() || b.isEmpty();
    // Text comparison needs at least one real string; two Empty values compare as numbers, 0 with
    // 0.
    if (aText && bText && (a.isString() || b.isString())) {
        if (a.kind() == ValueKind::String || b.kind() == ValueKind::String) {
            // Narrow strings and Empty compare as bytes, and any wide string forces a wide
            // comparison.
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
        // Currency against an integer compares as doubles; two currencies compare their scaled
        // integers.
        if (isIntegerKind(x.kind()) || isIntegerKind(y.kind()))
            return sign(x.toDouble(), y.toDouble());
        return sign(x.intData(), y.intData());
    }
    return sign(x.toInt64(), y.toInt64());
}

bool ScriptValue::equals(const ScriptValue& a, const ScriptValue& b) {
    // Equality goes through compare, so arrays throw here too and Null equals Null.
    return compare(a, b) == 0;
}

} // namespace bw
