/*
 * Tests bw::ScriptValue, the tagged value a script works with, covering its kind codes, text
 * forms, conversions, arithmetic, logic, comparison, arrays and copy and move behaviour. Most
 * tests build values from C++ literals through the implicit constructors: int32_t gives Integer,
 * double gives Double, a char literal gives a byte String and a QString gives OleStr. They then
 * check the result's kind and text together through show(), so a wrong result kind fails just as a
 * wrong number does. Refused conversions throw ConvertError, while bad operands such as a zero
 * divisor or an index outside the bounds throw ValueOperationError.
 */
#include "core/ScriptValue.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using bw::ScriptValue;
using bw::ValueKind;

namespace {

// Renders a value as kind name, colon and wide text, so one string check covers both the result
// kind and its value.
QString show(const ScriptValue& v) {
    return ScriptValue::kindName(v.kind()) + QLatin1Char(':') + v.toWideString();
}

} // namespace

// Each kind reports a fixed numeric code through varType(); ofIntegerKind keeps the value within
// the kind's width, so 300 as a Byte becomes 300 - 256 = 44.
TEST(ScriptValue, KindCodesAreTheScriptConstants) {
    EXPECT_EQ(ScriptValue().varType(), 0);
    EXPECT_EQ(ScriptValue::null().varType(), 1);
    EXPECT_EQ(ScriptValue::smallint(3).varType(), 2);
    EXPECT_EQ(ScriptValue(int32_t(3)).varType(), 3);
    EXPECT_EQ(ScriptValue::single(1.5f).varType(), 4);
    EXPECT_EQ(ScriptValue(1.5).varType(), 5);
    EXPECT_EQ(ScriptValue::currency(15000).varType(), 6);
    EXPECT_EQ(ScriptValue::date(1).varType(), 7);
    EXPECT_EQ(ScriptValue(QStringLiteral("w")).varType(), 8);
    EXPECT_EQ(ScriptValue::objectHandle(7).varType(), 9);
    EXPECT_EQ(ScriptValue::error(1).varType(), 10);
    EXPECT_EQ(ScriptValue(true).varType(), 11);
    EXPECT_EQ(ScriptValue(int64_t(1)).varType(), 20);
    EXPECT_EQ(ScriptValue("b").varType(), 256);
    EXPECT_EQ(ScriptValue::array({{0, 9}}, ValueKind::Variant).varType(), 8192 + 12);
    EXPECT_EQ(ScriptValue::ofIntegerKind(ValueKind::Byte, 300).toInt(), 44);
}

// Currency holds a count of ten-thousandths, so 15000 prints as 1.5. A date is a day count whose
// fraction is the time of day: 0.5 gives 12:00:00, and -1.25 gives 6:00 on the day before day 0.
TEST(ScriptValue, StringForms) {
    struct Case {
        ScriptValue value;
        const char* text;
    } cases[] = {
        {ScriptValue(), ""},
        {ScriptValue::null(), ""},
        {ScriptValue(int32_t(-12)), "-12"},
        {ScriptValue(int64_t(1) << 40), "1099511627776"},
        {ScriptValue(4.5), "4.5"},
        {ScriptValue(0.1 + 0.2), "0.3"},
        {ScriptValue::currency(-15000), "-1.5"},
        {ScriptValue::currency(12345678), "1234.5678"},
        {ScriptValue(true), "True"},
        {ScriptValue(false), "False"},
        {ScriptValue::date(0), "1899/12/30"},
        {ScriptValue::date(36526.5), "2000/1/1 12:00:00"},
        {ScriptValue::date(-1.25), "1899/12/29 6:00:00"},
        {ScriptValue(QString::fromUtf8("单位")), "单位"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.toWideString(), QString::fromUtf8(c.text)) << c.text;
    // Byte strings are code page 936 and convert both ways without loss.
    const QByteArray gbk("\xB5\xA5\xCE\xBB");
    EXPECT_EQ(ScriptValue(gbk).toWideString(), QString::fromUtf8("单位"));
    EXPECT_EQ(ScriptValue(QString::fromUtf8("单位")).toByteString(), gbk);
}

// Text may carry leading blanks and a $ hex prefix, halves round to even (2.5 to 2, 3.5 to 4),
// True converts to -1 and Empty to 0.
TEST(ScriptValue, NumberConversions) {
    EXPECT_EQ(ScriptValue("12").toInt(), 12);
    EXPECT_EQ(ScriptValue(" $1F").toInt(), 31);
    EXPECT_EQ(ScriptValue("2.5").toInt(), 2); // halves to even
    EXPECT_EQ(ScriptValue(3.5).toInt(), 4);
    EXPECT_EQ(ScriptValue(-2.5).toInt(), -2);
    EXPECT_EQ(ScriptValue(true).toInt(), -1);
    EXPECT_EQ(ScriptValue().toInt(), 0);
    EXPECT_DOUBLE_EQ(ScriptValue("1,5").toDouble(), 1.5);
    // 1.23456 times 10000 is 12345.6, which is stored as 12346.
    EXPECT_EQ(ScriptValue::currencyFromDouble(1.23456).toCurrencyScaled(), 12346);
    EXPECT_EQ(ScriptValue("2000/1/1").convertedTo(ValueKind::Date).toDouble(), 36526.0);
    EXPECT_EQ(ScriptValue::single(2.0f).convertedTo(ValueKind::Integer).kind(), ValueKind::Integer);

    // The refusals are text that is no number, Null used as a number, 1e12 beyond the 32-bit
    // range, and a day that does not exist in its month.
    EXPECT_THROW(ScriptValue("abc").toInt(), bw::ConvertError);
    EXPECT_THROW(ScriptValue::null().toDouble(), bw::ConvertError);
    EXPECT_THROW(ScriptValue(1e12).toInt(), bw::ConvertError);
    EXPECT_THROW(ScriptValue("2000/2/30").convertedTo(ValueKind::Date), bw::ConvertError);
    // The message names both the source kind and the target kind.
    try {
        ScriptValue("abc").toInt();
        ADD_FAILURE() << "a text that is no number converted to an integer";
    } catch (const bw::ConvertError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Could not convert variant of type (String) into type (Integer)"));
    }
}

// The strings "True" and "false" match without regard to case, and numeric strings count as true
// when non-zero. 0.5 is true, so doubles are not rounded first. Empty is false, but Null throws.
TEST(ScriptValue, TruthValues) {
    EXPECT_TRUE(ScriptValue("True").toBool());
    EXPECT_FALSE(ScriptValue("false").toBool());
    EXPECT_TRUE(ScriptValue("-1").toBool());
    EXPECT_FALSE(ScriptValue("0").toBool());
    EXPECT_TRUE(ScriptValue(0.5).toBool());
    EXPECT_FALSE(ScriptValue().toBool());
    EXPECT_THROW(ScriptValue("maybe").toBool(), bw::ConvertError);
    EXPECT_THROW(ScriptValue::null().toBool(), bw::ConvertError);
}

TEST(ScriptValue, Arithmetic) {
    using F = ScriptValue (*)(const ScriptValue&, const ScriptValue&);
    const F add = ScriptValue::add, sub = ScriptValue::subtract, mul = ScriptValue::multiply,
            div = ScriptValue::divide, idiv = ScriptValue::intDivide, mod = ScriptValue::modulo;
    // maxInt + 1 leaves the Integer range and comes out as Int64; (1 << 62) * 4 = 2^64 is beyond
    // Int64 as well and comes out as a Double printed to 15 significant digits.
    const int32_t maxInt = std::numeric_limits<int32_t>::max();
    // / on two Integers gives a Double even when the division is exact. mod keeps the dividend's
    // sign (-7 mod 3 = -1), and a numeric string counts as the number it spells, so "5" + 1 is
    // Integer 6 and "1.5" + 1 is Double 2.5. True counts as -1, so True + 1 = 0. Empty acts as 0
    // or as an empty string, while Null turns the whole result into Null. Currency times Currency
    // stays Currency (1.5 * 2 = 3), and the difference of two dates is a plain Double.
    struct Case {
        F op;
        ScriptValue a, b;
        const char* expected; // kind:text
    } cases[] = {
        {add, int32_t(1), int32_t(2), "Integer:3"},
        {div, int32_t(7), int32_t(2), "Double:3.5"},
        {div, int32_t(6), int32_t(2), "Double:3"},
        {idiv, int32_t(7), int32_t(2), "Integer:3"},
        {mod, int32_t(7), int32_t(3), "Integer:1"},
        {mod, int32_t(-7), int32_t(3), "Integer:-1"},
        {add, maxInt, int32_t(1), "Int64:2147483648"},
        {mul, int64_t(1) << 62, int32_t(4), "Double:1.84467440737096E19"},
        {add, int32_t(1), 0.5, "Double:1.5"},
        {add, "ab", "cd", "String:abcd"},
        {add, QStringLiteral("a"), "b", "OleStr:ab"},
        {add, "5", int32_t(1), "Integer:6"},
        {add, "1.5", int32_t(1), "Double:2.5"},
        {sub, int32_t(10), "4", "Integer:6"},
        {add, true, int32_t(1), "Integer:0"},
        {add, ScriptValue(), int32_t(4), "Integer:4"},
        {add, ScriptValue(), "ab", "String:ab"},
        {add, ScriptValue::null(), int32_t(4), "Null:"},
        {mul, ScriptValue::null(), "x", "Null:"},
        {add, ScriptValue::currency(15000), int32_t(1), "Currency:2.5"},
        {mul, ScriptValue::currency(15000), ScriptValue::currency(20000), "Currency:3"},
        {add, ScriptValue::date(1), int32_t(1), "Date:1900/1/1"},
        {sub, ScriptValue::date(3), ScriptValue::date(1), "Double:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(c.op(c.a, c.b)), QString::fromUtf8(c.expected)) << c.expected;

    // Division by zero throws ValueOperationError, while a string that is no number throws
    // ConvertError.
    EXPECT_THROW(div(int32_t(1), int32_t(0)), bw::ValueOperationError);
    EXPECT_THROW(idiv(int32_t(1), int32_t(0)), bw::ValueOperationError);
    EXPECT_THROW(mod(int32_t(1), 0.2), bw::ValueOperationError); // 0.2 rounds to 0
    EXPECT_THROW(add("abc", int32_t(1)), bw::ConvertError);
    // The minimum Int64 divided by -1 has no Int64 result, so it widens to a Double instead of
    // wrapping.
    EXPECT_EQ(show(idiv(int64_t(std::numeric_limits<int64_t>::min()), int32_t(-1))),
              QStringLiteral("Double:9.22337203685478E18"));
}

// On Booleans the operators are logical; on integers they work bit by bit, so 12 and 10 (1100 and
// 1010) give 8, and not 0 gives -1. The string "False" is read as a Boolean first, and Null passes
// through unchanged.
TEST(ScriptValue, LogicAndNegation) {
    EXPECT_EQ(show(ScriptValue::logicalAnd(true, false)), QStringLiteral("Boolean:False"));
    EXPECT_EQ(show(ScriptValue::logicalOr(true, false)), QStringLiteral("Boolean:True"));
    EXPECT_EQ(show(ScriptValue::logicalXor(true, true)), QStringLiteral("Boolean:False"));
    EXPECT_EQ(show(ScriptValue::logicalAnd(int32_t(12), int32_t(10))), QStringLiteral("Integer:8"));
    EXPECT_EQ(show(ScriptValue::logicalNot(true)), QStringLiteral("Boolean:False"));
    EXPECT_EQ(show(ScriptValue::logicalNot(int32_t(0))), QStringLiteral("Integer:-1"));
    EXPECT_EQ(show(ScriptValue::logicalNot("False")), QStringLiteral("Boolean:True"));
    EXPECT_EQ(show(ScriptValue::logicalNot(ScriptValue::null())), QStringLiteral("Null:"));
    EXPECT_EQ(show(ScriptValue::negate("3")), QStringLiteral("Integer:-3"));
    // Negating the minimum Int32 overflows, so the result widens to Int64.
    EXPECT_EQ(show(ScriptValue::negate(int32_t(std::numeric_limits<int32_t>::min()))),
              QStringLiteral("Int64:2147483648"));
    EXPECT_EQ(show(ScriptValue::shiftLeft(int32_t(1), int32_t(4))), QStringLiteral("Integer:16"));
    // The right shift fills with zeros: -1 is 32 one-bits, and moving them 28 places leaves four
    // of them, which is 15.
    EXPECT_EQ(show(ScriptValue::shiftRight(int32_t(-1), int32_t(28))),
              QStringLiteral("Integer:15"));
    // concat turns the number into text instead of adding.
    EXPECT_EQ(show(ScriptValue::concat("a", int32_t(1))), QStringLiteral("String:a1"));
}

// Two strings compare by character code, so "B" sorts before "a" and "10" before "9", while a
// string against a number compares as numbers. Null is below any number and equal to Null, Empty
// equals both "" and 0, and Int64 values compare exactly, since 2^60 and 2^60 + 1 would be equal
// as doubles.
TEST(ScriptValue, Comparison) {
    struct Case {
        ScriptValue a, b;
        int expected;
    } cases[] = {
        {int32_t(1), int32_t(2), -1},
        {int32_t(2), 2.0, 0},
        {"b", "a", 1},
        {"B", "a", -1},
        {"10", int32_t(9), 1},
        {"10", "9", -1},
        {ScriptValue::null(), ScriptValue::null(), 0},
        {ScriptValue::null(), int32_t(-5), -1},
        {ScriptValue(), "", 0},
        {ScriptValue(), int32_t(0), 0},
        {true, int32_t(-1), 0},
        {ScriptValue::currency(10000), int32_t(1), 0},
        {QString::fromUtf8("单"), QByteArray("\xB5\xA5"), 0},
        {int64_t(1) << 60, (int64_t(1) << 60) + 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptValue::compare(c.a, c.b), c.expected)
            << c.a.toWideString().toStdString() << " vs " << c.b.toWideString().toStdString();
    // A string that is no number cannot be compared with a number, so compare throws instead of
    // choosing an order.
    EXPECT_THROW(ScriptValue::compare("x", int32_t(1)), bw::ConvertError);
}

TEST(ScriptValue, ArraysHaveBoundsAndCopyOnWrite) {
    // Values are passed around by the thousand: they stay small.
    EXPECT_LE(sizeof(ScriptValue), 40u);
    // Bounds are inclusive low and high pairs, one per dimension. Dimension 1 runs from 1 to 3, so
    // index 4 is out of range, and a single index for two dimensions is refused as well.
    ScriptValue a = ScriptValue::array({{1, 3}, {0, 1}}, ValueKind::Integer);
    EXPECT_EQ(a.dimensionCount(), 2);
    EXPECT_EQ(a.bound(1), (bw::ArrayBound{1, 3}));
    EXPECT_EQ(a.element({2, 1}).kind(), ValueKind::Integer);
    a.setElement({2, 1}, "42");
    // The copy still holds the "42" that was stored converted to Integer, so the later write to a
    // does not reach it.
    ScriptValue copy = a;
    a.setElement({2, 1}, int32_t(7));
    EXPECT_EQ(copy.element({2, 1}).toInt(), 42);
    EXPECT_EQ(a.element({2, 1}).toInt(), 7);
    EXPECT_THROW(a.element({4, 0}), bw::ValueOperationError);
    EXPECT_THROW(a.element({1}), bw::ValueOperationError);
    EXPECT_THROW(a.toInt(), bw::ConvertError);

    ScriptValue v = ScriptValue::array({{0, 2}}, ValueKind::Variant);
    v.setElement({1}, "b");
    // redimLast moves only the last dimension's upper bound and keeps the existing elements: 4
    // gives indices 0 to 4, five elements, with the new ones Empty, and 0 shrinks the array to one
    // element.
    v.redimLast(4);
    EXPECT_EQ(v.bound(1).count(), 5);
    EXPECT_EQ(v.element({1}).toWideString(), QStringLiteral("b"));
    EXPECT_TRUE(v.element({4}).isEmpty());
    v.redimLast(0);
    EXPECT_EQ(v.bound(1).count(), 1);
    // Two dimensions of 100001 each would need about ten billion elements, so creating the array
    // is refused.
    EXPECT_THROW(ScriptValue::array({{0, 100000}, {0, 100000}}, ValueKind::Variant),
                 bw::ValueOperationError);
}

TEST(ScriptValue, CopiesMovesAndAssignmentsKeepEveryKindIntact) {
    // Values change kind through assignment, alias themselves and move; strings and arrays
    // stay shared until written (the sanitizers watch the counted parts).
    const ScriptValue text(QByteArray("abc"));
    const ScriptValue wide(QStringLiteral("wide"));
    const ScriptValue numbers = ScriptValue::array({bw::ArrayBound{0, 1}}, ValueKind::Integer);
    const ScriptValue values[] = {ScriptValue(),
                                  ScriptValue::null(),
                                  ScriptValue(int32_t(7)),
                                  ScriptValue(2.5),
                                  ScriptValue(int64_t(1) << 40),
                                  text,
                                  wide,
                                  numbers};
    // All 64 pairs of the eight sample values go through assignment, self-assignment, a move,
    // reuse of the moved-from value and a swap, and after each step the kind code must match the
    // value that should be there.
    for (const ScriptValue& from : values)
        for (const ScriptValue& to : values) {
            ScriptValue v = to;
            v = from;
            EXPECT_EQ(v.varType(), from.varType());
            ScriptValue& alias = v;
            v = alias;
            EXPECT_EQ(v.varType(), from.varType());
            ScriptValue moved = std::move(v);
            EXPECT_EQ(moved.varType(), from.varType());
            v = to; // a moved-from value takes a new one
            EXPECT_EQ(v.varType(), to.varType());
            moved.swap(v);
            EXPECT_EQ(v.varType(), from.varType());
        }
    // The shared sources must still be intact after all these operations.
    EXPECT_EQ(text.toByteString(), "abc");
    EXPECT_EQ(wide.toWideString(), QStringLiteral("wide"));
    ScriptValue copy = numbers;
    // The byte string "5" is stored converted to the array's Integer kind, and numbers keeps 0
    // because the write to copy does not reach shared storage.
    copy.setElementAt(std::array{1}.data(), 1, ScriptValue(QByteArray("5")));
    EXPECT_EQ(copy.elementAt(std::array{1}.data(), 1).kind(), ValueKind::Integer);
    EXPECT_EQ(numbers.elementAt(std::array{1}.data(), 1).toInt(), 0);
    // An element converts to the array's element kind; an array does not convert into one.
    EXPECT_THROW(copy.setElementAt(std::array{0}.data(), 1, numbers), bw::ConvertError);
    EXPECT_EQ(copy.elementAt(std::array{0}.data(), 1).toInt(), 0);
}

TEST(ScriptValue, MovesEmptyTheirSourceAndInPlaceAppendsStayPrivate) {
    // A move leaves its source Empty and survives a move onto itself; an append in place
    // never reaches another value sharing the string, and leaves non-strings as they are.
    ScriptValue a(QByteArray("ab"));
    ScriptValue b(int32_t(1));
    // After the move a is Empty, and moving b onto itself must keep its string.
    b = std::move(a);
    EXPECT_EQ(a.kind(), ValueKind::Empty);
    ScriptValue& self = b;
    b = std::move(self);
    EXPECT_EQ(b.toByteString(), "ab");
    const ScriptValue copy = b;
    // b shares its string with copy, so the append is refused and returns false instead of
    // changing both; own holds the only reference and is appended to in place.
    EXPECT_FALSE(b.appendInPlace("c"));
    EXPECT_EQ(copy.toByteString(), "ab");
    ScriptValue own(QByteArray("ab"));
    EXPECT_TRUE(own.appendInPlace("c"));
    EXPECT_EQ(own.toByteString(), "abc");
    ScriptValue wide(QStringLiteral("w"));
    ScriptValue number(int32_t(3));
    // A wide string and a number also return false and stay unchanged.
    EXPECT_FALSE(wide.appendInPlace("c"));
    EXPECT_FALSE(number.appendInPlace("c"));
    EXPECT_EQ(wide.toWideString(), QStringLiteral("w"));
    EXPECT_EQ(number.toInt(), 3);
}

// Integer targets narrower than 32 bits wrap: -200 as ShortInt is -200 + 256 = 56, 70000 as
// Smallint is 70000 - 65536 = 4464, and -1 as Word or LongWord becomes the top value of that kind.
// Currency 5 is five ten-thousandths, which prints as 0.0005. Variant as a target keeps the
// current kind, Null refuses Integer but becomes an empty OleStr, and 1e300 is past the Currency
// range.
TEST(ScriptValue, ConvertedToEveryKind) {
    struct Case {
        ScriptValue value;
        ValueKind kind;
        const char* expected; // kind:text of the result, or "" when the conversion is refused
    } cases[] = {
        {"12.5", ValueKind::Currency, "Currency:12.5"},
        {"12.5", ValueKind::Single, "Single:12.5"},
        {"300", ValueKind::Byte, "Byte:44"},
        {"-1", ValueKind::Word, "Word:65535"},
        {"-1", ValueKind::LongWord, "LongWord:4294967295"},
        {int32_t(-200), ValueKind::ShortInt, "ShortInt:56"},
        {int32_t(70000), ValueKind::Smallint, "Smallint:4464"},
        {2.5, ValueKind::Int64, "Int64:2"},
        {int32_t(0), ValueKind::Boolean, "Boolean:False"},
        {"yes", ValueKind::Boolean, ""},
        {true, ValueKind::String, "String:True"},
        {ScriptValue::currency(5), ValueKind::OleStr, "OleStr:0.0005"},
        {36526.25, ValueKind::Date, "Date:2000/1/1 6:00:00"},
        {"2000-01-02 13:05", ValueKind::Date, "Date:2000/1/2 13:05:00"},
        {"13:05:09", ValueKind::Date, "Date:1899/12/30 13:05:09"},
        {int32_t(7), ValueKind::Dispatch, "Dispatch:7"},
        {ScriptValue::null(), ValueKind::Integer, ""},
        {ScriptValue::null(), ValueKind::OleStr, "OleStr:"},
        {int32_t(5), ValueKind::Null, "Null:"},
        {int32_t(5), ValueKind::Variant, "Integer:5"},
        {1e300, ValueKind::Currency, ""},
    };
    // A refused conversion is recorded as an empty string, which is what the rows with "" expect.
    for (const Case& c : cases) {
        QString got;
        try {
            got = show(c.value.convertedTo(c.kind));
        } catch (const bw::ConvertError&) {
            got.clear();
        }
        EXPECT_EQ(got, QString::fromUtf8(c.expected))
            << ScriptValue::kindName(c.kind).toStdString() << " from "
            << c.value.toWideString().toStdString();
    }
    // An object handle gives back its number, and Null gives handle 0.
    EXPECT_EQ(ScriptValue::objectHandle(9).toObjectHandle(), 9u);
    EXPECT_EQ(ScriptValue::null().toObjectHandle(), 0u);
}
