#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// The arithmetic rules of script values on the three number kinds scripts mostly compute with:
// Integer (32-bit), Int64 and Double. The value type's general operations, the interpreter's
// fast path and its register code all call these functions, so a result never depends on the
// path that computed it.
//
// - Integers combine exactly in 64 bits. The result is an Integer when neither operand was an
//   Int64 and it fits in 32 bits, else an Int64; a result beyond the Int64 range is the Double
//   of the same operation on the operands as doubles (the overflow ladder).
// - A Double with any number combines in doubles; NaN and infinities go as IEEE arithmetic
//   gives them.
// - "/" always gives a Double. A divisor equal to zero (-0.0 too, NaN not) is a division by
//   zero, for "/", div and mod alike.
// - div and mod take integers; a Double is rounded by the caller first (with that conversion's
//   errors). The one quotient beyond Int64, its smallest value div -1, is a Double; anything mod
//   -1 is the Integer 0.
//
// Inline: these are the interpreter's innermost steps.
namespace bw::arithmetic {

enum class Operation : uint8_t { Add, Subtract, Multiply, Divide, IntDivide, Modulo };

// A number of one of the three kinds. Left uninitialised when made: the register code writes
// it before it reads it.
struct Number {
    enum class Kind : uint8_t { Int32, Int64, Double };
    Kind kind;
    union {
        int64_t integer; // Int32 and Int64
        double real;
    };

    Number() = default;
    // Copied field by field: one wide load of a number just written by two narrower stores
    // would wait for both to drain.
    Number(const Number& other) noexcept : kind(other.kind) { copyPayload(other); }
    Number& operator=(const Number& other) noexcept {
        kind = other.kind;
        copyPayload(other);
        return *this;
    }

    double toDouble() const { return kind == Kind::Double ? real : double(integer); }

private:
    void copyPayload(const Number& other) { std::memcpy(&integer, &other.integer, sizeof integer); }
};

inline bool fitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// n := an exact integer result: an Integer when it fits and neither operand was an Int64 (wide).
// Written field by field in place: the register code's results go straight into the register.
inline void assignInteger(Number& n, int64_t v, bool wide) {
    n.kind = !wide && fitsInt32(v) ? Number::Kind::Int32 : Number::Kind::Int64;
    n.integer = v;
}
inline void assignReal(Number& n, double v) {
    n.kind = Number::Kind::Double;
    n.real = v;
}

inline Number integerNumber(int64_t v, bool wide) {
    Number n;
    assignInteger(n, v, wide);
    return n;
}
inline Number realNumber(double v) {
    Number n;
    assignReal(n, v);
    return n;
}

inline bool isZeroDivisor(double r) {
    return r == 0;
}

// l op r in doubles, for + - * and "/" (the caller has refused a zero divisor).
[[gnu::always_inline]] inline double realResult(Operation op, double l, double r) {
    switch (op) {
    case Operation::Add:
        return l + r;
    case Operation::Subtract:
        return l - r;
    case Operation::Multiply:
        return l * r;
    default:
        break;
    }
    return l / r;
}

// + - * of two Integers (values in the 32-bit range, as an Int32 number holds them): always
// exact in 64 bits. Taken as 64-bit values so that a register's integer needs no narrowing.
[[gnu::always_inline]] inline int64_t int32Result(Operation op, int64_t l, int64_t r) {
    switch (op) {
    case Operation::Add:
        return l + r;
    case Operation::Subtract:
        return l - r;
    default:
        break;
    }
    return l * r;
}

// + - * of two integers, climbing the ladder: Integer, Int64, Double.
[[gnu::always_inline]] inline Number integerResult(Operation op, int64_t l, int64_t r, bool wide) {
    int64_t v;
    bool overflow;
    switch (op) {
    case Operation::Add:
        overflow = __builtin_add_overflow(l, r, &v);
        break;
    case Operation::Subtract:
        overflow = __builtin_sub_overflow(l, r, &v);
        break;
    default:
        overflow = __builtin_mul_overflow(l, r, &v);
        break;
    }
    if (overflow)
        return realNumber(realResult(op, double(l), double(r)));
    return integerNumber(v, wide);
}

// l div r and l mod r of two integers; false for a zero divisor.
inline bool integerQuotient(int64_t l, int64_t r, bool wide, Number& out) {
    if (r == 0)
        return false;
    if (r == -1 && l == std::numeric_limits<int64_t>::min())
        out = realNumber(-double(l));
    else
        out = integerNumber(l / r, wide);
    return true;
}
inline bool integerRemainder(int64_t l, int64_t r, bool wide, Number& out) {
    if (r == 0)
        return false;
    out = integerNumber(r == -1 ? 0 : l % r, r == -1 ? false : wide);
    return true;
}

// The same for two Integers (r not 0) by 32-bit division, which many processors do several
// times faster than 64-bit. The one quotient out of the 32-bit range, the smallest Integer div
// -1, is worked out in 64 bits; its remainder is 0.
inline int64_t int32Quotient(int32_t l, int32_t r) {
    return r == -1 ? -int64_t(l) : l / r;
}
inline int32_t int32Remainder(int32_t l, int32_t r) {
    return r == -1 ? 0 : l % r;
}

// -v of an integer: the smallest Int64 negated is a Double.
inline Number integerNegation(int64_t v, bool wide) {
    if (v == std::numeric_limits<int64_t>::min())
        return realNumber(-double(v));
    return integerNumber(-v, wide);
}

// a := a op b by all the rules above. False, with a unchanged, for a zero divisor and for div
// or mod with a Double: the caller's general rules raise the error or round first.
[[gnu::always_inline]] inline bool combine(Operation op, Number& a, const Number& b) {
    using Kind = Number::Kind;
    if (a.kind == Kind::Int32 && b.kind == Kind::Int32) {
        const int32_t l = int32_t(a.integer), r = int32_t(b.integer);
        switch (op) {
        case Operation::Add:
        case Operation::Subtract:
        case Operation::Multiply:
            assignInteger(a, int32Result(op, a.integer, b.integer), false);
            return true;
        case Operation::IntDivide:
            if (r == 0)
                return false;
            assignInteger(a, int32Quotient(l, r), false);
            return true;
        case Operation::Modulo:
            if (r == 0)
                return false;
            a.integer = int32Remainder(l, r); // a stays an Integer
            return true;
        case Operation::Divide:
            break;
        }
        if (r == 0)
            return false;
        assignReal(a, double(l) / double(r));
        return true;
    }
    if (a.kind == Kind::Double || b.kind == Kind::Double) {
        const double l = a.toDouble(), r = b.toDouble();
        switch (op) {
        case Operation::IntDivide:
        case Operation::Modulo:
            return false;
        case Operation::Divide:
            if (isZeroDivisor(r))
                return false;
            break;
        default:
            break;
        }
        assignReal(a, realResult(op, l, r));
        return true;
    }
    // Int64 with Integer or Int64: the result stays an Int64 unless it climbs to a Double.
    const int64_t l = a.integer, r = b.integer;
    switch (op) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Multiply:
        a = integerResult(op, l, r, true);
        return true;
    case Operation::IntDivide:
        return integerQuotient(l, r, true, a);
    case Operation::Modulo:
        return integerRemainder(l, r, true, a);
    case Operation::Divide:
        break;
    }
    if (r == 0)
        return false;
    assignReal(a, double(l) / double(r));
    return true;
}

} // namespace bw::arithmetic
