#pragma once

#include "core/Arithmetic.h"
#include "core/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <bit>
#include <cstdint>

namespace bw {

// Kind codes of a script value. The numbers are the ones scripts see through VarType and the
// var... constants, so they must not change.
enum class ValueKind : uint16_t {
    Empty = 0,
    Null = 1,
    Smallint = 2, // 16-bit integer
    Integer = 3,  // 32-bit integer
    Single = 4,
    Double = 5,
    Currency = 6, // fixed point: int64 scaled by 10^4
    Date = 7,     // days since 1899-12-30, time of day as the fraction
    OleStr = 8,   // wide (UTF-16) string
    Dispatch = 9, // object handle (32-bit, 0 is nil)
    Error = 10,
    Boolean = 11, // true is -1
    Variant = 12,
    Unknown = 13,
    ShortInt = 16,
    Byte = 17,
    Word = 18,
    LongWord = 19,
    Int64 = 20,
    String = 256, // byte string in code page 936
};

// Flag bits and masks that go with the kind codes.
inline constexpr int varStrArg = 72;
inline constexpr int varAny = 257;
inline constexpr int varTypeMask = 4095;
inline constexpr int varArray = 8192;
inline constexpr int varByRef = 16384;

// An operation that a value cannot take part in ("Invalid variant operation", "Division by zero").
class ValueOperationError : public Exception {
public:
    using Exception::Exception;
};

class ScriptValue;

// Bounds of one array dimension, both inclusive.
struct ArrayBound {
    int low = 0;
    int high = -1;
    int count() const { return high >= low ? high - low + 1 : 0; }
    bool operator==(const ArrayBound&) const = default;
};

// The tagged value of the script engine, data sources and variables. Strings and arrays are
// shared between copies and copied on the first write, so values are cheap to pass around.
// The layout is one tag word (the kind, and whether the payload is the number itself or points
// to a counted heap part) and an 8-byte payload: numbers copy as plain bits; strings and arrays
// sit behind one counted pointer, so copying, moving and destroying a scalar never leaves the
// inline code (the interpreter copies values all the time).
//
// Conversion rules: Empty reads as 0, false or the empty text; Null converts to no number (a
// ConvertError) and reads as the empty text; Boolean true is -1; a text meeting a number is
// converted to a number; floats become integers by rounding halves to even.
class ScriptValue {
    struct Shared;
    struct BytesData;
    struct WideData;
    struct ArrayData;
    // What the payload holds: the number itself, or a pointer to the counted heap part.
    enum class Storage : uint8_t { Inline, Bytes, Wide, Array };

public:
    ScriptValue() noexcept = default;
    ScriptValue(bool value) noexcept
        : tag_(tagOf(ValueKind::Boolean)), bits_(value ? ~uint64_t(0) : 0) {}
    ScriptValue(int32_t value) noexcept
        : tag_(tagOf(ValueKind::Integer)), bits_(uint64_t(int64_t(value))) {}
    ScriptValue(int64_t value) noexcept : tag_(tagOf(ValueKind::Int64)), bits_(uint64_t(value)) {}
    ScriptValue(double value) noexcept
        : tag_(tagOf(ValueKind::Double)), bits_(std::bit_cast<uint64_t>(value)) {}
    // An Integer, Int64 or Double computed by the arithmetic rules.
    explicit ScriptValue(const arithmetic::Number& number) noexcept {
        switch (number.kind) {
        case arithmetic::Number::Kind::Int32:
            tag_ = tagOf(ValueKind::Integer);
            bits_ = uint64_t(number.integer);
            return;
        case arithmetic::Number::Kind::Int64:
            tag_ = tagOf(ValueKind::Int64);
            bits_ = uint64_t(number.integer);
            return;
        case arithmetic::Number::Kind::Double:
            break;
        }
        tag_ = tagOf(ValueKind::Double);
        bits_ = std::bit_cast<uint64_t>(number.real);
    }
    ScriptValue(const QByteArray& bytes);
    ScriptValue(const char* bytes) : ScriptValue(QByteArray(bytes)) {}
    ScriptValue(const QString& text);

    ScriptValue(const ScriptValue& other) noexcept : tag_(other.tag_), bits_(other.bits_) {
        if (!isInline())
            retain();
    }
    ScriptValue(ScriptValue&& other) noexcept : tag_(other.tag_), bits_(other.bits_) {
        other.tag_ = tagOf(ValueKind::Empty);
        other.bits_ = 0;
    }
    ScriptValue& operator=(const ScriptValue& other) noexcept {
        if (!other.isInline())
            other.retain(); // first, so that assigning a value to itself keeps it alive
        if (!isInline())
            release();
        tag_ = other.tag_;
        bits_ = other.bits_;
        return *this;
    }
    // A plain transfer that leaves other Empty. The fields are read and other cleared before
    // this value's own part is released, so moving a value onto itself keeps it.
    ScriptValue& operator=(ScriptValue&& other) noexcept {
        const uint32_t tag = other.tag_;
        const uint64_t bits = other.bits_;
        other.tag_ = tagOf(ValueKind::Empty);
        other.bits_ = 0;
        if (!isInline())
            release();
        tag_ = tag;
        bits_ = bits;
        return *this;
    }
    ~ScriptValue() {
        if (!isInline())
            release();
    }
    void swap(ScriptValue& other) noexcept {
        std::swap(tag_, other.tag_);
        std::swap(bits_, other.bits_);
    }

    static ScriptValue null();
    static ScriptValue smallint(int16_t value);
    static ScriptValue single(float value);
    // Currency from its scaled form: 1.5 is 15000.
    static ScriptValue currency(int64_t scaled);
    static ScriptValue currencyFromDouble(double value);
    static ScriptValue date(double days);
    static ScriptValue objectHandle(uint32_t handle);
    static ScriptValue error(int32_t code);
    // A value of one of the integer kinds (ShortInt, Byte, Word, LongWord, ...), wrapped into
    // the kind's range as the platform's casts do.
    static ScriptValue ofIntegerKind(ValueKind kind, int64_t value);
    // An array with the given bounds per dimension, every element of elementKind (Empty for
    // Variant elements, otherwise the kind's zero value).
    static ScriptValue array(const QList<ArrayBound>& bounds, ValueKind elementKind);

    ValueKind kind() const { return ValueKind(uint16_t(tag_)); }
    // The code VarType reports: the kind, plus varArray for arrays (with the element kind).
    int varType() const;
    static QString kindName(ValueKind kind);

    bool isEmpty() const { return tag_ == tagOf(ValueKind::Empty); }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isArray() const { return storage() == Storage::Array; }
    bool isString() const {
        return !isArray() && (kind() == ValueKind::String || kind() == ValueKind::OleStr);
    }
    bool isInteger() const;
    bool isFloat() const;
    // Integer, float, currency, date or Boolean.
    bool isNumeric() const;

    // Direct access for hot paths (the script interpreter): whether the value is exactly a
    // 32-bit integer or a double, and that number.
    bool isPlainInt32() const { return tag_ == tagOf(ValueKind::Integer); }
    int32_t plainInt32() const { return int32_t(int64_t(bits_)); }
    // Gives a value that isPlainInt32 another number (a loop counter stepped in place).
    void replacePlainInt32(int32_t value) {
        Q_ASSERT(isPlainInt32());
        bits_ = uint64_t(int64_t(value));
    }
    bool isPlainDouble() const { return tag_ == tagOf(ValueKind::Double); }
    double plainDouble() const { return std::bit_cast<double>(bits_); }
    bool isPlainInt64() const { return tag_ == tagOf(ValueKind::Int64); }
    int64_t plainInt64() const { return int64_t(bits_); }
    // The number of a plain Integer, Int64 or Double; false for any other value.
    bool toPlainNumber(arithmetic::Number& out) const {
        if (isPlainInt32()) {
            out.kind = arithmetic::Number::Kind::Int32;
            out.integer = plainInt32();
        } else if (isPlainDouble()) {
            out.kind = arithmetic::Number::Kind::Double;
            out.real = plainDouble();
        } else if (isPlainInt64()) {
            out.kind = arithmetic::Number::Kind::Int64;
            out.integer = plainInt64();
        } else {
            return false;
        }
        return true;
    }

    // Conversions; each throws ConvertError when the value has no such form.
    bool toBool() const;
    int32_t toInt() const;
    int64_t toInt64() const;
    double toDouble() const;
    int64_t toCurrencyScaled() const;
    uint32_t toObjectHandle() const;
    // The string form: code page 936 bytes, or UTF-16.
    QByteArray toByteString() const;
    QString toWideString() const;
    // This value converted to another kind (VarAsType).
    ScriptValue convertedTo(ValueKind kind) const;

    // Arrays. Indexes are in the array's own bounds; out-of-range indexes throw
    // ValueOperationError "Variant array index out of bounds".
    int dimensionCount() const;
    ArrayBound bound(int dimension) const; // 1-based dimension
    ValueKind elementKind() const;
    ScriptValue element(const QList<int>& indexes) const;
    void setElement(const QList<int>& indexes, const ScriptValue& value);
    // The same with the indexes in a plain array (no list to allocate on hot paths).
    ScriptValue elementAt(const int* indexes, int count) const;
    void setElementAt(const int* indexes, int count, const ScriptValue& value);
    // Changes the high bound of the last dimension, keeping the elements that stay.
    void redimLast(int high);

    // Arithmetic and logic with the variant rules: Null in, Null out; integers stay integers
    // (widening to Int64, then to Double on overflow), except "/" which always gives a float.
    static ScriptValue add(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue subtract(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue multiply(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue divide(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue intDivide(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue modulo(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue shiftLeft(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue shiftRight(const ScriptValue& a, const ScriptValue& b);
    // Boolean with Boolean is logical; otherwise bitwise on integers.
    static ScriptValue logicalAnd(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue logicalOr(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue logicalXor(const ScriptValue& a, const ScriptValue& b);
    static ScriptValue logicalNot(const ScriptValue& a);
    static ScriptValue negate(const ScriptValue& a);
    // Joins the string forms.
    static ScriptValue concat(const ScriptValue& a, const ScriptValue& b);
    // Appends bytes to this byte string in place when no other value shares its block (s := s +
    // x in a loop then grows one buffer). False, with the value unchanged, for any other value.
    bool appendInPlace(const QByteArray& tail);

    // Comparison: -1, 0 or 1. Null equals Null and is less than anything else; strings compare
    // byte by byte (wide strings by code unit); a string meeting a number becomes a number.
    static int compare(const ScriptValue& a, const ScriptValue& b);
    static bool equals(const ScriptValue& a, const ScriptValue& b);

private:
    static QString convertMessage(ValueKind from, ValueKind to);
    [[noreturn]] void throwConvert(ValueKind to) const;
    int64_t intData() const { return int64_t(bits_); }
    double floatData() const { return std::bit_cast<double>(bits_); }
    Shared* shared() const { return reinterpret_cast<Shared*>(uintptr_t(bits_)); }
    void setShared(Storage storage, Shared* data);
    void retain() const noexcept;
    void release() noexcept;
    const QByteArray& bytesData() const;
    const QString& wideData() const;
    // The numeric operand a value stands for in arithmetic.
    ScriptValue numericOperand() const;
    qsizetype flatIndex(const int* indexes, qsizetype count) const;

    ArrayData* arrayData() const;
    // Makes this value's array its own before a write.
    void detachArray();

    // The kind in the low 16 bits and the storage in the next 8, kept in one word that is always
    // written whole: tests of both then read what a single store wrote (the compiler merges
    // them into one load, which would stall on two narrower stores).
    static constexpr uint32_t tagOf(ValueKind kind, Storage storage = Storage::Inline) {
        return uint32_t(kind) | uint32_t(storage) << 16;
    }
    Storage storage() const { return Storage(uint8_t(tag_ >> 16)); }
    bool isInline() const { return (tag_ >> 16) == 0; }
    // Gives the value another kind, keeping what the payload holds.
    void setKind(ValueKind kind) { tag_ = tagOf(kind, storage()); }

    // For arrays, the payload points to the shared elements and the kind is the element kind.
    uint32_t tag_ = tagOf(ValueKind::Empty);
    uint64_t bits_ = 0; // int64_t, double bits or a Shared pointer, as the storage says
};

static_assert(sizeof(ScriptValue) == 16);

} // namespace bw
