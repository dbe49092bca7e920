// The interpreter computes + - * / div mod on three tiers: the value type's general rules, the
// tree walk's fast path on plain Integers and Doubles, and the register code of numeric
// subtrees. All three must give the same value of the same kind for every operand pair, and
// the faster tiers may only decline where the general rules raise an error or convert first.

#include "core/ScriptValue.h"
#include "script/TktExpression.h"
#include "script/TktNumericCode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

using namespace bw;
using namespace bw::script;

namespace {

constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<ScriptValue> operandGrid() {
    return {
        ScriptValue(int32_t(0)),
        ScriptValue(int32_t(1)),
        ScriptValue(int32_t(-1)),
        ScriptValue(int32_t(7)),
        ScriptValue(int32_t(-7)),
        ScriptValue(int32Min),
        ScriptValue(int32Max),
        ScriptValue(int64_t(0)),
        ScriptValue(int64_t(-1)),
        ScriptValue(int64_t(3)),
        ScriptValue(int64_t(int32Max) + 1),
        ScriptValue(int64Min),
        ScriptValue(int64Max),
        ScriptValue(int64Min + 1),
        ScriptValue(0.0),
        ScriptValue(-0.0),
        ScriptValue(1.0),
        ScriptValue(-1.0),
        ScriptValue(2.5),
        ScriptValue(-3.5),
        ScriptValue(1e300),
        ScriptValue(inf),
        ScriptValue(-inf),
        ScriptValue(nan),
    };
}

// A value as text that tells kind and exact bits apart ("Int64 2147483648", "Double -0").
std::string describe(const ScriptValue& v) {
    switch (v.kind()) {
    case ValueKind::Integer:
        return "Integer " + std::to_string(v.plainInt32());
    case ValueKind::Int64:
        return "Int64 " + std::to_string(v.plainInt64());
    case ValueKind::Double: {
        const double d = v.plainDouble();
        if (std::isnan(d))
            return "Double NaN";
        char text[64];
        std::snprintf(text, sizeof text, "Double %.17g", d);
        return text;
    }
    default:
        return "kind " + std::to_string(int(v.kind()));
    }
}

// The general rules' result, or the error they raise.
std::string general(TktOperator op, const ScriptValue& a, const ScriptValue& b) {
    try {
        switch (op) {
        case TktOperator::Plus:
            return describe(ScriptValue::add(a, b));
        case TktOperator::Minus:
            return describe(ScriptValue::subtract(a, b));
        case TktOperator::Mul:
            return describe(ScriptValue::multiply(a, b));
        case TktOperator::DivFloat:
            return describe(ScriptValue::divide(a, b));
        case TktOperator::DivInt:
            return describe(ScriptValue::intDivide(a, b));
        case TktOperator::Mod:
            return describe(ScriptValue::modulo(a, b));
        default:
            break;
        }
    } catch (const Exception& e) {
        return "error " + e.message().toStdString();
    }
    return "no operator";
}

const char* operatorText(TktOperator op) {
    switch (op) {
    case TktOperator::Plus:
        return "+";
    case TktOperator::Minus:
        return "-";
    case TktOperator::Mul:
        return "*";
    case TktOperator::DivFloat:
        return "/";
    case TktOperator::DivInt:
        return "div";
    case TktOperator::Mod:
        return "mod";
    default:
        return "?";
    }
}

// The register code of the tree "a op b".
bool registerResult(TktOperator op, const ScriptValue& a, const ScriptValue& b, ScriptValue& out) {
    TktExpressionNode left, right, root;
    left.constant = a;
    right.constant = b;
    root.kind = TktExpressionNode::Kind::Operator;
    root.op = op;
    root.left = &left;
    root.right = &right;
    left.parent = right.parent = &root;
    EXPECT_TRUE(TktNumericCode::compiles(&root));
    return TktNumericCode(&root).run(out);
}

constexpr TktOperator kOperators[] = {TktOperator::Plus,     TktOperator::Minus,  TktOperator::Mul,
                                      TktOperator::DivFloat, TktOperator::DivInt, TktOperator::Mod};

TEST(ArithmeticTiersTest, FastPathAndRegisterCodeAgreeWithTheGeneralRules) {
    const std::vector<ScriptValue> grid = operandGrid();
    for (TktOperator op : kOperators) {
        const bool integerOperator = op == TktOperator::DivInt || op == TktOperator::Mod;
        for (const ScriptValue& a : grid) {
            for (const ScriptValue& b : grid) {
                SCOPED_TRACE(describe(a) + " " + operatorText(op) + " " + describe(b));
                const std::string expected = general(op, a, b);
                const bool raises = expected.starts_with("error");
                const bool anyDouble = a.isPlainDouble() || b.isPlainDouble();

                ScriptValue fast;
                if (tktFastBinary(op, a, b, fast))
                    EXPECT_EQ(describe(fast), expected) << "fast path";
                else // it takes every pair of Integers and Doubles the rules compute directly
                    EXPECT_TRUE(raises || a.isPlainInt64() || b.isPlainInt64() ||
                                (integerOperator && anyDouble))
                        << "fast path declined";

                ScriptValue registers;
                if (registerResult(op, a, b, registers))
                    EXPECT_EQ(describe(registers), expected) << "register code";
                else
                    EXPECT_TRUE(raises || (integerOperator && anyDouble))
                        << "register code declined";
            }
        }
    }
}

TEST(ArithmeticTiersTest, EdgesOfTheRules) {
    struct Case {
        ScriptValue a;
        TktOperator op;
        ScriptValue b;
        const char* expected;
    };
    const Case cases[] = {
        // The overflow ladder: Integer, Int64, Double.
        {ScriptValue(int32Max), TktOperator::Plus, ScriptValue(int32_t(1)), "Int64 2147483648"},
        {ScriptValue(int32Min), TktOperator::Mul, ScriptValue(int32_t(-1)), "Int64 2147483648"},
        {ScriptValue(int64_t(1)), TktOperator::Plus, ScriptValue(int32_t(1)), "Int64 2"},
        {ScriptValue(int64Max), TktOperator::Plus, ScriptValue(int32_t(1)),
         "Double 9.2233720368547758e+18"},
        {ScriptValue(int64Min), TktOperator::Minus, ScriptValue(int64_t(1)),
         "Double -9.2233720368547758e+18"},
        // "/" always gives a Double; a zero divisor, -0.0 too, raises; NaN is no zero.
        {ScriptValue(int32_t(7)), TktOperator::DivFloat, ScriptValue(int32_t(2)), "Double 3.5"},
        {ScriptValue(1.0), TktOperator::DivFloat, ScriptValue(-0.0), "error Division by zero"},
        {ScriptValue(1.0), TktOperator::DivFloat, ScriptValue(nan), "Double NaN"},
        {ScriptValue(int64_t(1)), TktOperator::DivFloat, ScriptValue(int32_t(0)),
         "error Division by zero"},
        // div and mod: the quotients beyond each range, mod -1, zero divisors.
        {ScriptValue(int32Min), TktOperator::DivInt, ScriptValue(int32_t(-1)), "Int64 2147483648"},
        {ScriptValue(int64Min), TktOperator::DivInt, ScriptValue(int32_t(-1)),
         "Double 9.2233720368547758e+18"},
        {ScriptValue(int64Min), TktOperator::Mod, ScriptValue(int64_t(-1)), "Integer 0"},
        {ScriptValue(int32_t(-7)), TktOperator::Mod, ScriptValue(int32_t(2)), "Integer -1"},
        {ScriptValue(int32_t(7)), TktOperator::DivInt, ScriptValue(int64_t(0)),
         "error Division by zero"},
        {ScriptValue(int32_t(7)), TktOperator::Mod, ScriptValue(0.0), "error Division by zero"},
        // A Double is rounded (halves to even) before div and mod.
        {ScriptValue(2.5), TktOperator::DivInt, ScriptValue(int32_t(1)), "Integer 2"},
        {ScriptValue(-3.5), TktOperator::Mod, ScriptValue(int32_t(3)), "Integer -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.a) + " " + operatorText(c.op) + " " + describe(c.b));
        EXPECT_EQ(general(c.op, c.a, c.b), c.expected);
    }
}

} // namespace
